// Taking a fuzz input apart: choice bytes from the front, the rest as the
// bytes under test, cut into chunks where the parser reads a stream.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

namespace fuzz {

class Input {
public:
    Input(const uint8_t* data, std::size_t size) : m_data(data), m_size(size) {}

    // The next byte (0 once the input is used up).
    uint8_t Byte() {
        if (m_at >= m_size) return 0;
        return m_data[m_at++];
    }
    // Up to `n` of the next bytes; fewer at the end.
    std::string_view Take(std::size_t n) {
        const std::size_t k = n < Left() ? n : Left();
        std::string_view s(reinterpret_cast<const char*>(m_data + m_at), k);
        m_at += k;
        return s;
    }
    std::string_view Rest() { return Take(Left()); }
    // A text up to the next zero byte (which is skipped) or the end.
    std::string_view Field() {
        std::size_t end = m_at;
        while (end < m_size && m_data[end] != 0) ++end;
        std::string_view s(reinterpret_cast<const char*>(m_data + m_at), end - m_at);
        m_at = end < m_size ? end + 1 : end;
        return s;
    }
    std::size_t Left() const { return m_size - m_at; }
    const uint8_t* Here() const { return m_data + m_at; }

private:
    const uint8_t* m_data;
    std::size_t m_size;
    std::size_t m_at = 0;
};

// Where a stream target needs the invariants it checks to stop the run.
#define FUZZ_CHECK(cond)                                                                    \
    do {                                                                                    \
        if (!(cond)) {                                                                      \
            __builtin_printf("fuzz check failed: %s (%s:%d)\n", #cond, __FILE__, __LINE__); \
            __builtin_trap();                                                               \
        }                                                                                   \
    } while (0)

}  // namespace fuzz
