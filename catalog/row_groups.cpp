#include "catalog/row_groups.h"

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <mutex>
#include <system_error>
#include <thread>

#ifdef __linux__
#include <sched.h>
#endif

namespace pcgdump {

namespace {

// Enough groups for one being filled in each of the three tables and a few handed over, which
// keeps the second thread ahead of the inserts.
constexpr int group_count = 8;

RowGroup groups[group_count];

// The groups free, as a stack.
RowGroup* free_groups[group_count] = {};
int free_count = -1;  // -1 before the first use, when every group is free

// The groups handed over, oldest first, as a ring of group_count places: handed over, made
// and taken count every group since the start; a group is between taken and handed.
RowGroup* handed_groups[group_count] = {};
std::atomic<long> handed{0};
std::atomic<long> made{0};
long taken = 0;

// A thread with nothing to do looks again for this long before it sleeps: while files are
// read the other hands it something every few tens of microseconds, and a sleep and its wake
// would cost more than that.
constexpr std::chrono::microseconds look_again{500};

// Each thread sleeps on its condition under the lock, saying so first, and the other wakes it
// after changing the count it waits for, when it says it sleeps.
std::mutex lock;
std::condition_variable work;
std::condition_variable done;
std::atomic<bool> worker_sleeps{false};
std::atomic<bool> writer_sleeps{false};
std::atomic<bool> stopping{false};

std::thread worker;
bool worker_tried = false;  // a start was tried; worker.joinable() says whether it came

// Waits a moment, letting a processor that runs two threads give its time to the other one.
void pause()
{
#if defined(__x86_64__) || defined(__i386__)
    __builtin_ia32_pause();
#endif
}

// Waits until ready() answers true: it is looked at again for a while, then the thread
// sleeps on `wake` with `sleeps` set, until the other thread wakes it.
template <class Ready>
void wait_for(const Ready& ready, std::condition_variable& wake, std::atomic<bool>& sleeps)
{
    const auto until = std::chrono::steady_clock::now() + look_again;
    while (!ready()) {
        if (std::chrono::steady_clock::now() < until) {
            for (int i = 0; i < 64; ++i) pause();
            // On a machine with more threads to run than processors, the other thread gets
            // one.
            std::this_thread::yield();
            continue;
        }
        std::unique_lock<std::mutex> held(lock);
        sleeps = true;
        wake.wait(held, ready);
        sleeps = false;
        return;
    }
}

// Wakes the other thread if it sleeps on `wake`; the count it waits for has been changed.
void wake_up(std::condition_variable& wake, const std::atomic<bool>& sleeps)
{
    if (!sleeps) return;
    const std::lock_guard<std::mutex> held(lock);
    wake.notify_one();
}

// Makes the values of every row of a group.
void make_group(RowGroup& group)
{
    for (int r = 0; r < group.count; ++r) make_record_row(group.rows[r]);
}

// The second thread: makes the groups handed over, in order, until stopped.
void make_groups()
{
    long next = 0;
    for (;;) {
        wait_for([&next] { return stopping || handed > next; }, work, worker_sleeps);
        if (stopping) return;
        RowGroup& group = *handed_groups[next % group_count];
        make_group(group);
        made = ++next;
        wake_up(done, writer_sleeps);
    }
}

// Answers whether the run may use two processors at once.
bool two_processors()
{
#ifdef __linux__
    cpu_set_t usable;
    CPU_ZERO(&usable);
    if (sched_getaffinity(0, sizeof usable, &usable) == 0) return CPU_COUNT(&usable) > 1;
#endif
    return std::thread::hardware_concurrency() != 1;
}

// Stops the second thread, if it runs, once it has made the group it is making.
void stop_worker()
{
    if (!worker.joinable()) return;
    stopping = true;
    wake_up(work, worker_sleeps);
    worker.join();
}

// Starts the second thread the first time a group is handed over; answers whether it runs.
bool start_worker()
{
    if (!worker_tried) {
        worker_tried = true;
        stopping = false;
        // On one processor the two threads would only take turns.
        if (!two_processors()) return false;
        try {
            worker = std::thread(make_groups);
        } catch (const std::system_error&) {
            // No thread can be had: the groups are made here, as they are handed over.
        }
        // A program that ends without closing the catalogue stops the thread as it exits.
        static const bool stopped_at_exit = std::atexit(stop_worker) == 0;
        (void)stopped_at_exit;
    }
    return worker.joinable();
}

}  // namespace

RowGroup* free_row_group()
{
    if (free_count < 0) {
        for (int i = 0; i < group_count; ++i) free_groups[i] = &groups[i];
        free_count = group_count;
    }
    if (free_count == 0) return nullptr;
    RowGroup* const group = free_groups[--free_count];
    group->count = 0;
    return group;
}

void hand_over(RowGroup& group)
{
    const bool threaded = start_worker();
    const long count = handed;
    handed_groups[count % group_count] = &group;
    if (!threaded) {
        make_group(group);
        made = count + 1;
    }
    handed = count + 1;
    if (threaded) wake_up(work, worker_sleeps);
}

RowGroup* oldest_made()
{
    if (taken == handed) return nullptr;
    wait_for([] { return made > taken; }, done, writer_sleeps);
    return handed_groups[taken++ % group_count];
}

void release(RowGroup& group) { free_groups[free_count++] = &group; }

void drop_row_groups()
{
    stop_worker();
    worker_tried = false;
    stopping = false;
    handed = 0;
    made = 0;
    taken = 0;
    free_count = -1;
}

}  // namespace pcgdump
