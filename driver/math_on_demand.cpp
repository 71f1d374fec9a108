// The math library's functions that SQLite's SQL functions call, taken from glibc's shared math
// library the first time one of them runs. glibc's archive of the math library links only with
// the static C library, and a shared library named at link time is loaded by every run of the
// tool, where it costs a tenth of a short run's start-up. SQLite's references are renamed to
// these functions at link time (--wrap), so that the math library is loaded by the rare run
// whose SQL calls such a function, and by no other.
#include <dlfcn.h>

#include <cstddef>
#include <cstdio>
#include <cstdlib>

namespace {

// A function's name, as a template argument, whose members C++ requires to be public.
template <std::size_t N>
struct MathName {
    char text[N]{};  // NOLINT(misc-non-private-member-variables-in-classes)

    // Implicit on purpose: a template argument is written as a literal.
    // cppcheck-suppress noExplicitConstructor
    consteval MathName(const char (&name)[N])  // NOLINT(*-explicit-*)
    {
        for (std::size_t at = 0; at < N; ++at) text[at] = name[at];
    }
};

// Answers the math library's function of this name, the library loaded on the first call. A
// glibc system always has it; without it the run stops rather than compute a wrong number.
void* math_function(const char* name)
{
    static void* const library = dlopen("libm.so.6", RTLD_NOW | RTLD_LOCAL);
    void* const function = library != nullptr ? dlsym(library, name) : nullptr;
    if (function == nullptr) {
        (void)std::fprintf(stderr, "pcgdump: the math library's %s cannot be loaded\n", name);
        std::abort();
    }
    return function;
}

// Calls the function of one argument of this name, looked up once.
template <MathName name>
double unary(double x)
{
    using Function = double (*)(double);
    static const auto function =
        reinterpret_cast<Function>(math_function(name.text));  // NOLINT(*-reinterpret-cast)
    return function(x);
}

// Calls the function of two arguments of this name, looked up once.
template <MathName name>
double binary(double x, double y)
{
    using Function = double (*)(double, double);
    static const auto function =
        reinterpret_cast<Function>(math_function(name.text));  // NOLINT(*-reinterpret-cast)
    return function(x, y);
}

}  // namespace

// The names are the linker's: --wrap=log sends SQLite's calls of log to __wrap_log.
// NOLINTBEGIN(bugprone-reserved-identifier,cert-dcl37-c,cert-dcl51-cpp,readability-identifier-naming)
extern "C" {
double __wrap_acos(double x) { return unary<"acos">(x); }
double __wrap_acosh(double x) { return unary<"acosh">(x); }
double __wrap_asin(double x) { return unary<"asin">(x); }
double __wrap_asinh(double x) { return unary<"asinh">(x); }
double __wrap_atan(double x) { return unary<"atan">(x); }
double __wrap_atanh(double x) { return unary<"atanh">(x); }
double __wrap_cos(double x) { return unary<"cos">(x); }
double __wrap_cosh(double x) { return unary<"cosh">(x); }
double __wrap_exp(double x) { return unary<"exp">(x); }
double __wrap_log(double x) { return unary<"log">(x); }
double __wrap_sin(double x) { return unary<"sin">(x); }
double __wrap_sinh(double x) { return unary<"sinh">(x); }
double __wrap_sqrt(double x) { return unary<"sqrt">(x); }
double __wrap_tan(double x) { return unary<"tan">(x); }
double __wrap_tanh(double x) { return unary<"tanh">(x); }
double __wrap_trunc(double x) { return unary<"trunc">(x); }
double __wrap_atan2(double y, double x) { return binary<"atan2">(y, x); }
double __wrap_fmod(double x, double y) { return binary<"fmod">(x, y); }
double __wrap_pow(double x, double y) { return binary<"pow">(x, y); }
}
// NOLINTEND(bugprone-reserved-identifier,cert-dcl37-c,cert-dcl51-cpp,readability-identifier-naming)
