// SQLite's SQL math functions in the tool's link, where the static build takes them from the
// math library loaded on their first call: each answers its number, exact where the number is.
#include <sqlite3.h>

#include <gtest/gtest.h>

#include <limits>

namespace {

struct MathCase {
    const char* sql;  // one SELECT of one number
    double expected;  // worked out by hand
};

class SqlMathTest : public ::testing::TestWithParam<MathCase> {};

// Answers the number one SELECT of an in-memory database gives, or NaN when it fails.
double select_number(const char* sql)
{
    sqlite3* db = nullptr;
    double value = std::numeric_limits<double>::quiet_NaN();
    if (sqlite3_open(":memory:", &db) == SQLITE_OK) {
        sqlite3_stmt* statement = nullptr;
        if (sqlite3_prepare_v2(db, sql, -1, &statement, nullptr) == SQLITE_OK &&
            sqlite3_step(statement) == SQLITE_ROW)
            value = sqlite3_column_double(statement, 0);
        sqlite3_finalize(statement);
    }
    sqlite3_close(db);
    return value;
}

TEST_P(SqlMathTest, AnswersItsNumber)
{
    const MathCase& c = GetParam();
    EXPECT_NEAR(select_number(c.sql), c.expected, 1e-12) << c.sql;
}

INSTANTIATE_TEST_SUITE_P(
    EveryWrappedFunction, SqlMathTest,
    ::testing::Values(MathCase{"SELECT pow(2, 10)", 1024.0}, MathCase{"SELECT sqrt(2.25)", 1.5},
                      MathCase{"SELECT exp(0)", 1.0}, MathCase{"SELECT ln(1)", 0.0},
                      MathCase{"SELECT log2(8)", 3.0}, MathCase{"SELECT log10(1000)", 3.0},
                      MathCase{"SELECT mod(7.5, 2)", 1.5}, MathCase{"SELECT trunc(-2.75)", -2.0},
                      MathCase{"SELECT cos(0)", 1.0}, MathCase{"SELECT sin(0)", 0.0},
                      MathCase{"SELECT tan(0)", 0.0}, MathCase{"SELECT acos(1)", 0.0},
                      MathCase{"SELECT asin(0.5) * 6", 3.141592653589793},
                      MathCase{"SELECT atan(1) * 4", 3.141592653589793},
                      MathCase{"SELECT atan2(1, 1) * 4", 3.141592653589793},
                      MathCase{"SELECT cosh(0)", 1.0}, MathCase{"SELECT sinh(0)", 0.0},
                      MathCase{"SELECT tanh(0)", 0.0}, MathCase{"SELECT acosh(1)", 0.0},
                      MathCase{"SELECT asinh(0)", 0.0}, MathCase{"SELECT atanh(0)", 0.0}));

}  // namespace
