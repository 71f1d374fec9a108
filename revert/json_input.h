// The document's bytes as RapidJSON's reader takes them: read from a descriptor in large blocks,
// one character at a time, counting lines and columns as they pass so that a message can say
// where in the document it points. Columns count bytes from 1.
#pragma once

#include <unistd.h>

#include <cerrno>
#include <cstddef>
#include <cstdint>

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
        line_start_ = 0;
        line_ = 1;
        end_of_input_ = nullptr;
        read_error_ = 0;
        refill();
    }

    // RapidJSON's input stream: the next character without taking it, '\0' at the end.
    [[nodiscard]] Ch Peek() const { return *current_; }

    // Takes the next character.
    Ch Take()
    {
        const Ch c = *current_;
        if (current_ == end_of_input_) return c;
        if (c == '\n') {
            ++line_;
            line_start_ = Tell() + 1;
        }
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

    // The current line, from 1.
    [[nodiscard]] long line() const { return line_; }

    // The column of the character at this offset on the current line, from 1.
    [[nodiscard]] long column(std::size_t offset) const
    {
        return offset < line_start_ ? 1 : static_cast<long>(offset - line_start_) + 1;
    }

    // The error of a read that failed, or 0.
    [[nodiscard]] int read_error() const { return read_error_; }

private:
    // Reads the next block; at the end of the input, or on an error, the stream holds one '\0',
    // which Take never passes.
    void refill()
    {
        read_before_ += static_cast<std::size_t>(end_ - buffer_);
        ssize_t got = 0;
        do {
            got = read(fd_, buffer_, sizeof buffer_ - 1);
        } while (got < 0 && errno == EINTR);
        if (got < 0) {
            read_error_ = errno;
            got = 0;
        }
        buffer_[got] = '\0';
        current_ = buffer_;
        end_ = buffer_ + got;
        if (got == 0) end_of_input_ = buffer_;
    }

    int fd_ = -1;
    Ch buffer_[std::size_t{64} * 1024] = {};
    Ch* current_ = buffer_;
    Ch* end_ = buffer_;
    std::size_t read_before_ = 0;  // characters of the blocks before this one
    std::size_t line_start_ = 0;   // the offset of the current line's first character
    long line_ = 1;
    const Ch* end_of_input_ = nullptr;  // the '\0' behind the last character, once it is read
    int read_error_ = 0;
};

}  // namespace pcgdump
