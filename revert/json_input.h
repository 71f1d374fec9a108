// The document's bytes as RapidJSON's reader takes them: read from a descriptor in large blocks
// and handed on one character at a time. Lines and columns are counted only when a message asks
// for them, from the block in hand and a count kept of the blocks before it, so that the
// characters pass at the cost of one comparison each. Columns count bytes from 1.
#pragma once

#include <unistd.h>

#include <cerrno>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string_view>

namespace pcgdump {

class JsonInput {
public:
    using Ch = char;

    // Starts reading the descriptor from where it stands.
    void reset(int fd)
    {
        fd_ = fd;
        current_ = buffer_;
        end_ = buffer_;
        read_before_ = 0;
        lines_before_ = 0;
        line_start_before_ = 0;
        at_end_ = false;
        ended_ = false;
        cut_ = false;
        read_error_ = 0;
        refill();
    }

    // RapidJSON's input stream: the next character without taking it, '\0' at the end.
    [[nodiscard]] Ch Peek() const { return *current_; }

    // Takes the next character; at the end of the input it stays on the '\0' there.
    Ch Take()
    {
        const Ch c = *current_;
        if (++current_ == end_) refill();
        return c;
    }

    // Answers how many characters were taken.
    [[nodiscard]] std::size_t Tell() const
    {
        return read_before_ + static_cast<std::size_t>(current_ - buffer_);
    }

    // The writing half of the stream concept, which a reader that copies strings never calls.
    Ch* PutBegin() { return nullptr; }
    void Put(Ch /*c*/) {}
    void Flush() {}
    std::size_t PutEnd(Ch* /*begin*/) { return 0; }

    // Answers the characters ready from the current one on, without a read.
    [[nodiscard]] const Ch* ready_text() const { return current_; }
    [[nodiscard]] std::size_t ready() const
    {
        return at_end_ ? 0 : static_cast<std::size_t>(end_ - current_);
    }

    // Makes at least `want` characters (fewer than the block holds) ready from the current one
    // on, as far as the input has them: the characters not yet taken move to the block's start
    // and more are read behind them. Answers how many are ready. A caller that looks ahead
    // over a whole record, such as the comparison of a record with its written form, sees it in
    // one piece, whatever block boundary it straddles.
    std::size_t ensure(std::size_t want)
    {
        if (at_end_) return 0;
        auto ready = static_cast<std::size_t>(end_ - current_);
        if (ready >= want || ended_) return ready;
        forget(static_cast<std::size_t>(current_ - buffer_));
        std::memmove(buffer_, current_, ready);
        current_ = buffer_;
        while (ready < want && !ended_)
            ready += read_block(buffer_ + ready, sizeof buffer_ - 1 - ready);
        end_ = buffer_ + ready;
        *end_ = '\0';
        return ready;
    }

    // Takes `count` characters at once, fewer than are ready, as if taken one by one.
    void skip(std::size_t count) { current_ += count; }

    // The current line, from 1.
    [[nodiscard]] long line() const { return 1 + lines_before_ + line_ends(buffer_, current_); }

    // The column of the character at this offset on the current line, from 1.
    [[nodiscard]] long column(std::size_t offset) const
    {
        const std::size_t start = line_start();
        return offset < start ? 1 : static_cast<long>(offset - start) + 1;
    }

    // The error of a read that failed, or 0.
    [[nodiscard]] int read_error() const { return read_error_; }

    // Answers whether the input has ended: false where the reader stopped at a NUL byte within
    // it, which it takes for the end.
    [[nodiscard]] bool at_end() const { return at_end_; }

    // Ends the input here, as if it had no more characters: the reader then stops at once, with
    // Tell, line and column still at this place.
    void cut()
    {
        forget(static_cast<std::size_t>(current_ - buffer_));
        at_end_ = true;
        ended_ = true;
        cut_ = true;
        current_ = buffer_;
        buffer_[0] = '\0';
        end_ = buffer_ + 1;
    }

    // Answers whether the input was cut.
    [[nodiscard]] bool was_cut() const { return cut_; }

private:
    // Answers the number of line ends from `from` to `to`: lines are long, so that the library's
    // search, which takes many bytes a step, finds each in far fewer steps than a count would.
    static long line_ends(const Ch* from, const Ch* to)
    {
        long count = 0;
        for (const void* at = from; from < to; from = static_cast<const Ch*>(at) + 1, ++count) {
            at = std::memchr(from, '\n', static_cast<std::size_t>(to - from));
            if (at == nullptr) break;
        }
        return count;
    }

    // Answers the last line end among the block's first size characters, or null; through the
    // standard library, since memrchr is GNU's and not every C library has it.
    [[nodiscard]] const Ch* last_line_end(std::size_t size) const
    {
        const std::size_t at = std::string_view(buffer_, size).rfind('\n');
        return at == std::string_view::npos ? nullptr : buffer_ + at;
    }

    // Answers the offset of the current line's first character.
    [[nodiscard]] std::size_t line_start() const
    {
        const auto taken = static_cast<std::size_t>(current_ - buffer_);
        const Ch* const newline = last_line_end(taken);
        if (newline == nullptr) return line_start_before_;
        return read_before_ + static_cast<std::size_t>(newline - buffer_) + 1;
    }

    // Counts the lines of the block's first `taken` characters, which are to be dropped.
    void forget(std::size_t taken)
    {
        const Ch* const newline = last_line_end(taken);
        if (newline != nullptr) {
            lines_before_ += line_ends(buffer_, buffer_ + taken);
            line_start_before_ = read_before_ + static_cast<std::size_t>(newline - buffer_) + 1;
        }
        read_before_ += taken;
    }

    // Reads at most `room` characters into `to` and answers how many came; at the end of the
    // input or on an error none, and the input is marked as ended.
    std::size_t read_block(Ch* to, std::size_t room)
    {
        // room is at most the buffer's size; the Windows C library's read takes an unsigned count.
        const auto count = static_cast<unsigned>(room);
        ssize_t got = 0;
        do {
            got = read(fd_, to, count);
        } while (got < 0 && errno == EINTR);
        if (got < 0) read_error_ = errno;
        if (got <= 0) {
            ended_ = true;
            return 0;
        }
        return static_cast<std::size_t>(got);
    }

    // Counts the lines of the block that was taken whole and reads the next; at the end of the
    // input, or on an error, the stream holds one '\0', on which Take stays.
    void refill()
    {
        if (at_end_) {
            current_ = buffer_;
            return;
        }
        forget(static_cast<std::size_t>(end_ - buffer_));
        const std::size_t got = ended_ ? 0 : read_block(buffer_, sizeof buffer_ - 1);
        buffer_[got] = '\0';
        current_ = buffer_;
        end_ = buffer_ + got;
        if (got == 0) {
            // Taking the '\0' comes back here, which leaves the stream where it is.
            at_end_ = true;
            end_ = buffer_ + 1;
        }
    }

    int fd_ = -1;
    Ch buffer_[std::size_t{256} * 1024] = {};
    Ch* current_ = buffer_;
    Ch* end_ = buffer_;
    std::size_t read_before_ = 0;        // characters of the blocks before this one
    long lines_before_ = 0;              // line ends in those blocks
    std::size_t line_start_before_ = 0;  // the offset behind the last of them
    bool at_end_ = false;                // the input has ended; the block holds its '\0'
    bool ended_ = false;                 // a read found the input's end or failed
    bool cut_ = false;                   // the input was ended early by cut
    int read_error_ = 0;
};

}  // namespace pcgdump
