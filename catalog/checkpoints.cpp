#include "catalog/checkpoints.h"

#include <sqlite3.h>

#include <condition_variable>
#include <cstdlib>
#include <mutex>
#include <system_error>
#include <thread>

namespace pcgdump {

namespace {

// The write-backs asked for and done, counted since the start, and whether the thread is to
// stop, all under the lock; the thread waits on `asked`, the caller on `finished`.
std::mutex lock;
std::condition_variable asked;
std::condition_variable finished;
long requested = 0;
long done = 0;
bool stopping = false;

std::thread checkpointer;

// The thread: opens its connection, then writes the log back each time it is asked, without
// waiting for the writer; a write-back that cannot be made now is left to the next one, or to
// the writer's close.
void write_back(const char* path)
{
    sqlite3* db = nullptr;
    const int flags = SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOMUTEX;
    // The connection reads the database once, which finds it in write-ahead-log mode.
    if (sqlite3_open_v2(path, &db, flags, nullptr) != SQLITE_OK ||
        sqlite3_exec(db, "PRAGMA journal_mode", nullptr, nullptr, nullptr) != SQLITE_OK) {
        (void)sqlite3_close(db);
        db = nullptr;
    }
    std::unique_lock<std::mutex> held(lock);
    for (;;) {
        asked.wait(held, [] { return stopping || requested > done; });
        if (stopping) break;
        const long wanted = requested;
        held.unlock();
        if (db != nullptr)
            (void)sqlite3_wal_checkpoint_v2(db, "main", SQLITE_CHECKPOINT_PASSIVE, nullptr,
                                            nullptr);
        held.lock();
        done = wanted;
        finished.notify_all();
    }
    held.unlock();
    (void)sqlite3_close(db);
}

}  // namespace

bool start_checkpoints(const char* path)
{
    requested = 0;
    done = 0;
    stopping = false;
    try {
        checkpointer = std::thread(write_back, path);
    } catch (const std::system_error&) {
        return false;
    }
    // A program that ends without closing the catalogue stops the thread as it exits.
    static const bool stopped_at_exit = std::atexit(stop_checkpoints) == 0;
    (void)stopped_at_exit;
    return true;
}

void request_checkpoint()
{
    {
        const std::lock_guard<std::mutex> held(lock);
        if (requested > done) return;  // one is being made, or about to be
        ++requested;
    }
    asked.notify_one();
}

void wait_for_checkpoints()
{
    std::unique_lock<std::mutex> held(lock);
    finished.wait(held, [] { return done >= requested; });
}

void stop_checkpoints()
{
    if (!checkpointer.joinable()) return;
    {
        const std::lock_guard<std::mutex> held(lock);
        stopping = true;
    }
    asked.notify_one();
    checkpointer.join();
}

}  // namespace pcgdump
