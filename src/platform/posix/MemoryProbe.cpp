// Linux: the kernel copies for us. process_vm_readv and process_vm_writev on
// our own pid report an unmapped or protected page as EFAULT instead of a
// signal, and they leave read-only pages alone. Writability is judged from
// /proc/self/maps first, so that a poke never writes half its bytes.
#include "platform/MemoryProbe.h"

#include <sys/uio.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

namespace {

bool Wraps(uintptr_t address, size_t count) { return count > 0 && address + (count - 1) < address; }

// Whether /proc/self/maps shows every byte of the range in mappings whose
// permissions hold [permission] ('r' or 'w' in its first or second column).
bool MappedWith(uintptr_t address, size_t count, int column, char permission) {
    FILE* maps = std::fopen("/proc/self/maps", "r");
    if (!maps)
        return false;
    uintptr_t next = address; // the first byte not yet found
    uintptr_t last = address + (count - 1);
    bool covered = false;
    char line[512];
    bool lineStart = true;
    while (!covered && std::fgets(line, sizeof line, maps)) {
        bool wasStart = lineStart;
        lineStart = std::strchr(line, '\n') != nullptr;
        if (!wasStart)
            continue; // the rest of a long path
        unsigned long low = 0, high = 0;
        char permissions[5] = "";
        if (std::sscanf(line, "%lx-%lx %4s", &low, &high, permissions) != 3)
            continue;
        // Mappings are listed in address order.
        if (high <= next)
            continue;
        if (low > next || permissions[column] != permission)
            break;
        if (high - 1 >= last)
            covered = true;
        else
            next = high;
    }
    std::fclose(maps);
    return covered;
}

// One system call per chunk: the kernel stops at the first bad page.
bool CopyOut(uintptr_t address, void* buffer, size_t count, int* error) {
    auto* into = static_cast<char*>(buffer);
    while (count > 0) {
        iovec local{into, count};
        iovec remote{reinterpret_cast<void*>(address), count};
        ssize_t copied = process_vm_readv(getpid(), &local, 1, &remote, 1, 0);
        if (copied <= 0) {
            *error = copied < 0 ? errno : EFAULT;
            return false;
        }
        into += copied;
        address += size_t(copied);
        count -= size_t(copied);
    }
    return true;
}

bool CopyIn(uintptr_t address, const void* bytes, size_t count, int* error) {
    auto* from = static_cast<const char*>(bytes);
    while (count > 0) {
        iovec local{const_cast<char*>(from), count};
        iovec remote{reinterpret_cast<void*>(address), count};
        ssize_t copied = process_vm_writev(getpid(), &local, 1, &remote, 1, 0);
        if (copied <= 0) {
            *error = copied < 0 ? errno : EFAULT;
            return false;
        }
        from += copied;
        address += size_t(copied);
        count -= size_t(copied);
    }
    return true;
}

// A kernel or sandbox that refuses the calls altogether (as opposed to
// reporting a bad address) leaves the mappings as the only judge.
bool Refused(int error) { return error == ENOSYS || error == EPERM; }

} // namespace

bool IsReadableMemory(uintptr_t address, size_t count) {
    if (count == 0)
        return true;
    if (Wraps(address, count))
        return false;
    char scratch[4096];
    while (count > 0) {
        size_t part = count < sizeof scratch ? count : sizeof scratch;
        int error = 0;
        if (!CopyOut(address, scratch, part, &error))
            return Refused(error) && MappedWith(address, count, 0, 'r');
        address += part;
        count -= part;
    }
    return true;
}

bool IsWritableMemory(uintptr_t address, size_t count) {
    if (count == 0)
        return true;
    return !Wraps(address, count) && MappedWith(address, count, 1, 'w');
}

bool ReadMemory(uintptr_t address, void* buffer, size_t count) {
    if (count == 0)
        return true;
    if (Wraps(address, count))
        return false;
    int error = 0;
    if (CopyOut(address, buffer, count, &error))
        return true;
    if (!Refused(error) || !MappedWith(address, count, 0, 'r'))
        return false;
    std::memcpy(buffer, reinterpret_cast<const void*>(address), count);
    return true;
}

bool WriteMemory(uintptr_t address, const void* bytes, size_t count) {
    if (!IsWritableMemory(address, count))
        return false;
    if (count == 0)
        return true;
    int error = 0;
    if (CopyIn(address, bytes, count, &error))
        return true;
    if (!Refused(error))
        return false;
    std::memcpy(reinterpret_cast<void*>(address), bytes, count);
    return true;
}
