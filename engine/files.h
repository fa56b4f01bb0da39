#pragma once
// File access of the engine: checked reads that raise InOutError, and saves that replace a file
// whole or not at all.
#include <cstddef>
#include <string>
#include <string_view>

namespace kelmorra {

// The whole content of a file. Raises InOutError when it cannot be opened or read.
std::string ReadWholeFile(const std::string& path);

// Reads a byte image front to back; every read must deliver all it asks for.
class ByteReader {
public:
    explicit ByteReader(std::string_view bytes) : m_bytes(bytes) {}

    // Copies `size` bytes to `out`. When fewer are left, copies what is left and raises
    // "Read beyond end of file".
    void read(void* out, std::size_t size);
    std::size_t remaining() const noexcept { return m_bytes.size() - m_pos; }

private:
    std::string_view m_bytes;
    std::size_t m_pos = 0;
};

// Replaces the file at `path` with `content`: the bytes go to a temporary file in the same folder,
// which is flushed to disk and renamed over the target (a symbolic link is followed to its target;
// an existing file's permission bits are kept). A failure raises InOutError and leaves the old file
// as it was, with no temporary file behind.
void SaveFileSafely(const std::string& path, std::string_view content);

// A file name as the program stores it (Windows-1250) turned into a path for the system (UTF-8).
std::string SystemPath(std::string_view cp1250Name);

} // namespace kelmorra
