/*
 * Keeps preferences as a key-sorted list in memory and stores them as one checksummed binary file
 * that is replaced whole. Load locks the folder, clears leftover temporaries and parses the file,
 * moving an unreadable one aside. The setters change only the list and mark it dirty; Save writes
 * a dirty list to a temporary file, syncs it, renames it over the old one and syncs the folder.
 * Load sets one flag when another process holds the folder and another when a problem file stays
 * in place, and either makes Save refuse changes until a later Load clears it.
 */
#include "engine/prefs/PreferencesStore.h"

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstdio>
#include <ctime>
#include <limits>
#include <map>
#include <mutex>
#include <system_error>
#include <utility>

#include <fcntl.h>
#include <fmt/format.h>
#include <stdlib.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include "engine/base/Errors.h"
#include "engine/core/Log.h"
#include "engine/prefs/PrefsFileSystem.h"

namespace engine {

namespace {

constexpr std::array<char, 8> Magic = {'G', 'R', 'P', 'R', 'E', 'F', 'S', '\0'};
// Parse accepts exactly this number, so a changed layout needs a new one or older files would be
// misread.
constexpr uint32_t FormatVersion = 1;
// Offsets: magic 0, version 8, entry count 12, body length 16, body checksum 24, header checksum
// 28, which ends at 32. Serialize writes the fields in this order and Parse reads them at these
// offsets, so both must change together.
constexpr size_t HeaderSize = 32;
// The tags are stored in the files; giving one a new meaning would make existing entries read
// wrongly.
constexpr uint8_t TagString = 1;
constexpr uint8_t TagInt = 2;

// CRC-32 eight bytes at a time ("slicing by 8"): a byte-at-a-time loop is one long chain of
// dependent table loads and would cost more than everything else Save() does outside the fsyncs.
using CrcTables = std::array<std::array<uint32_t, 256>, 8>;

// Table 0 holds the effect of one byte on the checksum. Table k holds the effect of that byte
// followed by k zero bytes, built by pushing one more zero byte through table k - 1.
constexpr CrcTables MakeCrcTables() {
    CrcTables tables{};
    for (uint32_t i = 0; i < 256; ++i) {
        uint32_t c = i;
        for (int bit = 0; bit < 8; ++bit) {
            // In the reflected form the lowest bit leaves first, hence the shifts to the right.
            c = (c & 1U) != 0 ? 0xEDB88320U ^ (c >> 1) : c >> 1;
        }
        tables[0][i] = c;
    }
    for (size_t k = 1; k < tables.size(); ++k) {
        for (uint32_t i = 0; i < 256; ++i) {
            const uint32_t previous = tables[k - 1][i];
            tables[k][i] = (previous >> 8) ^ tables[0][previous & 0xFFU];
        }
    }
    return tables;
}

constexpr CrcTables Crc = MakeCrcTables();

// Built byte by byte, so it works at any alignment and gives the same number on machines of either
// byte order.
uint32_t Load32(const unsigned char* p) {
    return static_cast<uint32_t>(p[0]) | static_cast<uint32_t>(p[1]) << 8 | static_cast<uint32_t>(p[2]) << 16 |
           static_cast<uint32_t>(p[3]) << 24;
}

// For 19 bytes the first loop takes two blocks of 8 and the second the last 3. Empty input skips
// both and gives 0.
uint32_t Crc32(std::string_view bytes) {
    const auto* p = reinterpret_cast<const unsigned char*>(bytes.data());
    size_t n = bytes.size();
    uint32_t c = 0xFFFFFFFFU;
    for (; n >= 8; p += 8, n -= 8) {
        // The running checksum overlaps only the first four bytes of a block. The first byte has
        // seven more behind it and so uses table 7, the last has none and uses table 0.
        const uint32_t lo = Load32(p) ^ c;
        const uint32_t hi = Load32(p + 4);
        c = Crc[7][lo & 0xFFU] ^ Crc[6][(lo >> 8) & 0xFFU] ^ Crc[5][(lo >> 16) & 0xFFU] ^ Crc[4][lo >> 24] ^
            Crc[3][hi & 0xFFU] ^ Crc[2][(hi >> 8) & 0xFFU] ^ Crc[1][(hi >> 16) & 0xFFU] ^ Crc[0][hi >> 24];
    }
    for (; n > 0; ++p, --n) {
        c = Crc[0][(c ^ *p) & 0xFFU] ^ (c >> 8);
    }
    return c ^ 0xFFFFFFFFU;
}

// Fails the build if the polynomial or the bit order is changed, which would make every stored
// file look damaged.
static_assert(Crc[0][1] == 0x77073096U, "CRC-32 table of the reflected IEEE polynomial");

// Lowest byte first: 0x01020304 is stored as 04 03 02 01.
void PutU32(std::string& out, uint32_t v) {
    for (int i = 0; i < 4; ++i) {
        out.push_back(static_cast<char>((v >> (8 * i)) & 0xFFU));
    }
}

void PutU64(std::string& out, uint64_t v) {
    for (int i = 0; i < 8; ++i) {
        out.push_back(static_cast<char>((v >> (8 * i)) & 0xFFU));
    }
}

// The length has 32 bits in the file. The cast loses nothing because the setters refuse longer
// keys and values and Parse cannot read longer ones.
void PutBytes(std::string& out, std::string_view bytes) {
    PutU32(out, static_cast<uint32_t>(bytes.size()));
    out.append(bytes);
}

// The caller must have checked that offset + width lies within bytes. The cast to uint8_t stops a
// negative char from spreading its sign over the higher bytes.
uint64_t GetLittleEndian(std::string_view bytes, size_t offset, size_t width) {
    uint64_t v = 0;
    for (size_t i = 0; i < width; ++i) {
        v |= static_cast<uint64_t>(static_cast<uint8_t>(bytes[offset + i])) << (8 * i);
    }
    return v;
}

std::string ErrnoText(int error) { return std::error_code(error, std::generic_category()).message(); }

// The largest length accepted is 4294967295, the most a 32-bit length field can hold.
void CheckLength(std::string_view what, size_t length) {
    if (length > std::numeric_limits<uint32_t>::max()) {
        throw ArgumentError(
            fmt::format("preferences store: {} of {} bytes exceeds the 4 GiB "
                        "limit of the file format",
                        what, length));
    }
}

// A bare file name has an empty parent, which cannot be opened as a folder, so it becomes the
// current one.
std::filesystem::path FolderOf(const std::filesystem::path& file) {
    std::filesystem::path folder = file.parent_path();
    return folder.empty() ? std::filesystem::path(".") : folder;
}

// Makes a rename or a new file in the folder durable. Some file systems cannot sync a folder
// (EINVAL); there is nothing better to do there, so that counts as success.
int SyncFolder(PrefsFileSystem& files, const std::filesystem::path& folder) {
    int fd = files.OpenFolder(folder.string());
    if (fd < 0) {
        return errno;
    }
    int error = 0;
    if (files.Sync(fd) != 0 && errno != EINVAL) {
        // Kept before Close, which may overwrite errno.
        error = errno;
    }
    files.Close(fd);
    return error;
}

// A write may take fewer bytes than offered; the loop drops what was taken and offers the rest. On
// false, errno still belongs to the failed write, and Save's discard reads it.
bool WriteAll(PrefsFileSystem& files, int fd, std::string_view bytes) {
    while (!bytes.empty()) {
        ssize_t n = files.Write(fd, bytes.data(), bytes.size());
        if (n < 0) {
            if (errno == EINTR) {
                continue;
            }
            return false;
        }
        bytes.remove_prefix(static_cast<size_t>(n));
    }
    return true;
}

// Reads the whole file, at most `limit` bytes plus one (so that a file that grew is seen to be
// too long); returns 0 or the errno of the failure.
int ReadAll(int fd, std::string& out, uint64_t limit) {
    struct stat st {};
    // The size only serves to reserve memory; reading goes on to the end of the file whatever it
    // says.
    if (::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && st.st_size > 0) {
        out.reserve(static_cast<size_t>(std::min<uint64_t>(static_cast<uint64_t>(st.st_size), limit)));
    }
    std::array<char, 16384> buffer{};
    for (;;) {
        // Tested before each read, so out can pass the limit by up to one buffer. Since 0 is
        // returned here too, the caller has to compare the size itself.
        if (out.size() > limit) {
            return 0;
        }
        ssize_t n = ::read(fd, buffer.data(), buffer.size());
        if (n < 0) {
            if (errno == EINTR) {
                continue;
            }
            return errno;
        }
        if (n == 0) {
            return 0;
        }
        out.append(buffer.data(), static_cast<size_t>(n));
    }
}

// flock locks belong to an open file description, so two stores of one process on one folder
// would lock each other out; they share one descriptor per folder instead, counted.
struct FolderLocks {
    // An entry stays in the map only while at least one store uses it; the failure paths in
    // TakeFolderLock erase the one they have just made.
    struct Held {
        int fd = -1;
        int users = 0;
    };
    std::mutex mutex;
    std::map<std::string, Held> held;
};

FolderLocks& Locks() {
    static FolderLocks locks;
    return locks;
}

// It resolves whole seconds, so two backups can share a stamp; MoveAside then tells them apart
// with a number.
std::string UtcStamp() {
    std::time_t now = std::time(nullptr);
    std::tm utc{};
    gmtime_r(&now, &utc);
    std::array<char, 32> text{};
    size_t n = std::strftime(text.data(), text.size(), "%Y%m%dT%H%M%SZ", &utc);
    return std::string(text.data(), n);
}

// Returns an empty string on success and otherwise the reason. The entries are handed over only at
// the very end, so a failure half-way leaves the caller's list as it was.
template <class Entry>
std::string Parse(std::string_view bytes, std::vector<Entry>& entries) {
    if (bytes.size() < HeaderSize) {
        return fmt::format("truncated: {} bytes, shorter than the {}-byte header", bytes.size(), HeaderSize);
    }
    if (bytes.substr(0, Magic.size()) != std::string_view(Magic.data(), Magic.size())) {
        return "not a preferences store file (unknown leading bytes)";
    }
    // Read before the header checksum is tested, so a file of another version is reported as such
    // even if its checksum sits elsewhere.
    const auto version = static_cast<uint32_t>(GetLittleEndian(bytes, 8, 4));
    if (version != FormatVersion) {
        return fmt::format("unsupported format version {} (this build reads version {})", version, FormatVersion);
    }
    // Covers bytes 0 to 27, the body checksum included, and has to match before the count and the
    // length are used.
    const auto storedHeaderCrc = static_cast<uint32_t>(GetLittleEndian(bytes, 28, 4));
    if (storedHeaderCrc != Crc32(bytes.substr(0, 28))) {
        return "header checksum mismatch";
    }
    const auto count = static_cast<uint32_t>(GetLittleEndian(bytes, 12, 4));
    const uint64_t bodyLength = GetLittleEndian(bytes, 16, 8);
    // Cannot wrap, as files shorter than the header were refused above. A 120-byte file leaves 88,
    // so an announced length of 100 means it is truncated.
    const uint64_t available = bytes.size() - HeaderSize;
    if (bodyLength > available) {
        return fmt::format("truncated: the header announces {} body bytes, the file holds {}", bodyLength, available);
    }
    if (bodyLength < available) {
        return fmt::format("{} unexpected bytes after the {}-byte body", available - bodyLength, bodyLength);
    }
    const std::string_view body = bytes.substr(HeaderSize);
    const auto storedBodyCrc = static_cast<uint32_t>(GetLittleEndian(bytes, 24, 4));
    const uint32_t bodyCrc = Crc32(body);
    if (storedBodyCrc != bodyCrc) {
        return fmt::format("body checksum mismatch (stored {:08x}, computed {:08x})", storedBodyCrc, bodyCrc);
    }

    // The checksums make damage unlikely to get this far; these checks keep a file written by
    // a faulty writer from being half-trusted.
    std::vector<Entry> parsed;
    size_t pos = 0;
    auto takeBytes = [&](std::string& out) {
        // pos never passes the end of the body, so subtracting cannot wrap, while adding a stored
        // length to pos could where size_t has 32 bits.
        if (body.size() - pos < 4) {
            return false;
        }
        const auto length = static_cast<size_t>(GetLittleEndian(body, pos, 4));
        pos += 4;
        if (body.size() - pos < length) {
            return false;
        }
        out.assign(body.substr(pos, length));
        pos += length;
        return true;
    };
    while (pos < body.size()) {
        const size_t start = pos;
        // Called only when an entry is refused, so good entries cost no formatting.
        const auto where = [&] { return fmt::format("entry {} at body offset {}", parsed.size(), start); };
        const auto tag = static_cast<uint8_t>(body[pos++]);
        Entry entry;
        if (tag != TagString && tag != TagInt) {
            return fmt::format("{}: unknown type tag {}", where(), tag);
        }
        if (!takeBytes(entry.key)) {
            return fmt::format("{}: key runs past the end of the body", where());
        }
        if (tag == TagString) {
            std::string value;
            if (!takeBytes(value)) {
                return fmt::format("{}: value runs past the end of the body", where());
            }
            entry.value = std::move(value);
        } else {
            if (body.size() - pos < 4) {
                return fmt::format("{}: value runs past the end of the body", where());
            }
            // Going through uint32_t restores negative numbers: FF FF FF FF becomes -1.
            entry.value = static_cast<int32_t>(static_cast<uint32_t>(GetLittleEndian(body, pos, 4)));
            pos += 4;
        }
        // Keys must rise strictly, because Find and Set use binary search. An equal key fails here
        // as well.
        if (!parsed.empty() && !(parsed.back().key < entry.key)) {
            return fmt::format("{}: key is out of order or repeated", where());
        }
        parsed.push_back(std::move(entry));
    }
    if (parsed.size() != count) {
        return fmt::format("the header announces {} entries, the body holds {}", count, parsed.size());
    }
    entries = std::move(parsed);
    return {};
}

}  // namespace

PreferencesStore::PreferencesStore(std::filesystem::path file)
    : PreferencesStore(std::move(file), PrefsFileSystem::System()) {}

// The file system is kept by pointer and must outlive the store. Nothing on disk is touched until
// Load or Save.
PreferencesStore::PreferencesStore(std::filesystem::path file, PrefsFileSystem& files)
    : _file(std::move(file)), _files(&files) {}

PreferencesStore::~PreferencesStore() { ReleaseFolderLock(); }

// Returns true when the store may go ahead, and false with the reason in `why` when the folder
// cannot be opened or another process holds it.
bool PreferencesStore::TakeFolderLock(std::string& why) {
    // A store counts once per folder, however often Load and Save call this.
    if (!_lockedFolder.empty()) {
        return true;
    }
    const std::filesystem::path folder = FolderOf(_file);
    std::error_code ec;
    // Resolves different spellings of one folder, such as "a/b" and "a/./b", to one key. Under two
    // keys a second store of this process would open its own descriptor and be refused by the
    // first one's lock.
    std::filesystem::path key = std::filesystem::weakly_canonical(folder, ec);
    if (ec) {
        key = std::filesystem::absolute(folder, ec);
    }
    FolderLocks& locks = Locks();
    const std::lock_guard guard(locks.mutex);
    // Creates an entry with no users if there is none; only the first user opens and locks the
    // folder.
    FolderLocks::Held& held = locks.held[key.string()];
    if (held.users == 0) {
        // O_CLOEXEC keeps the descriptor out of programs started by this process, where it would
        // hold the lock beyond the store's life.
        const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        if (fd < 0) {
            why = fmt::format("cannot open the folder '{}': {}", folder.string(), ErrnoText(errno));
            locks.held.erase(key.string());
            return false;
        }
        int rc = 0;
        do {
            // Does not wait for another holder; only an interrupted call is repeated.
            rc = ::flock(fd, LOCK_EX | LOCK_NB);
        } while (rc != 0 && errno == EINTR);
        if (rc != 0) {
            // Saved first, since close and the logging may change errno.
            const int error = errno;
            ::close(fd);
            locks.held.erase(key.string());
            if (error == EWOULDBLOCK) {
                why = fmt::format("another running process uses the folder '{}'", folder.string());
                return false;
            }
            // A file system without locks: go on unlocked, as before locks existed.
            Log::Warning(fmt::format("Preferences store '{}': cannot lock the folder '{}': {}", _file.string(),
                                     folder.string(), ErrnoText(error)));
            // _lockedFolder stays empty, so there is no use to give back and the next call tries
            // to lock again.
            return true;
        }
        held.fd = fd;
    }
    ++held.users;
    _lockedFolder = key.string();
    return true;
}

// The lock goes with the last store on the folder: of two, the first only lowers the count from 2
// to 1. The empty name makes a second call do nothing.
void PreferencesStore::ReleaseFolderLock() {
    if (_lockedFolder.empty()) {
        return;
    }
    FolderLocks& locks = Locks();
    const std::lock_guard guard(locks.mutex);
    auto it = locks.held.find(_lockedFolder);
    if (it != locks.held.end() && --it->second.users == 0) {
        ::close(it->second.fd);  // closing the last descriptor releases the lock
        locks.held.erase(it);
    }
    _lockedFolder.clear();
}

// Starts from nothing on each call, so unsaved changes are dropped. The message stays empty for
// Loaded and Missing and holds the reason for the other outcomes.
PreferencesStore::LoadResult PreferencesStore::Load() {
    _entries.clear();
    _dirty = false;
    _unreadableInPlace = false;
    _lockedOut = false;

    LoadResult result;
    std::string lockProblem;
    std::error_code folderError;
    const bool folderExists = std::filesystem::is_directory(FolderOf(_file), folderError);
    // A folder that is not there yet has nothing to protect; the first Save() takes the lock.
    if (folderExists && !TakeFolderLock(lockProblem)) {
        _lockedOut = true;
        result.status = LoadStatus::Locked;
        result.message = lockProblem;
        Log::Error(fmt::format("Preferences store '{}': {}; started with empty preferences, and nothing will be saved",
                               _file.string(), lockProblem));
        return result;
    }
    // Comes after the lock attempt: while another process holds the folder, a temporary there may
    // belong to a save it has under way.
    RemoveLeftoverTemporaries();

    // Non-blocking, so that a pipe at the path cannot hang the start; it is refused below.
    int fd = ::open(_file.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
    // A first start without a file is normal, so nothing is logged and Save may create it.
    if (fd < 0 && errno == ENOENT) {
        result.status = LoadStatus::Missing;
        return result;
    }
    // For a path whose content could not be judged: it is neither moved nor overwritten. fd may be
    // -1 here, for which close merely fails.
    const auto leaveAlone = [&](const std::string& why) {
        ::close(fd);
        _unreadableInPlace = true;
        result.status = LoadStatus::Inaccessible;
        result.message = why;
        Log::Error(
            fmt::format("Preferences store '{}' {}; it is left as it is and will not be saved over; started with "
                        "empty preferences",
                        _file.string(), why));
        return result;
    };
    // Being refused access says nothing about the content, so this does not count as damage.
    if (fd < 0 && (errno == EACCES || errno == EPERM)) {
        return leaveAlone(fmt::format("cannot be opened: {}", ErrnoText(errno)));
    }
    struct stat st {};
    if (fd >= 0 && ::fstat(fd, &st) == 0 && !S_ISREG(st.st_mode)) {
        return leaveAlone(S_ISDIR(st.st_mode) ? "is a folder, not a file" : "is not a regular file");
    }
    if (fd < 0) {
        result.message = fmt::format("cannot open it: {}", ErrnoText(errno));
    } else if (static_cast<uint64_t>(st.st_size) > MaxFileBytes) {
        ::close(fd);
        result.message = fmt::format("{} bytes, more than the {} a store may have", st.st_size, MaxFileBytes);
    } else {
        std::string bytes;
        int error = ReadAll(fd, bytes, MaxFileBytes);
        ::close(fd);
        if (error != 0) {
            // The file may have grown since its size was taken, hence the second size test below.
            result.message = fmt::format("cannot read it: {}", ErrnoText(error));
        } else if (bytes.size() > MaxFileBytes) {
            result.message = fmt::format("it grew past the {} bytes a store may have", MaxFileBytes);
        } else {
            result.message = Parse(bytes, _entries);
        }
    }
    // An empty message is the sign of success, so each failure above has to set a text.
    if (result.message.empty()) {
        result.status = LoadStatus::Loaded;
        return result;
    }

    result.status = LoadStatus::Unreadable;
    std::string moveError;
    // Once the old file has its new name, the path is free and Save may write there.
    result.backupPath = MoveAside(moveError);
    if (!result.backupPath.empty()) {
        Log::Error(
            fmt::format("Preferences store '{}' is unreadable ({}); kept it as '{}' and "
                        "started with empty preferences",
                        _file.string(), result.message, result.backupPath.string()));
    } else {
        _unreadableInPlace = true;
        Log::Error(
            fmt::format("Preferences store '{}' is unreadable ({}); could not move it "
                        "aside ({}), so it stays in place and will not be overwritten; "
                        "started with empty preferences",
                        _file.string(), result.message, moveError));
    }
    return result;
}

// Returns the backup's path, or an empty one with the reason in `message`. The first name tried
// has no number; the next ones end in -2, -3 and so on up to -10000.
std::filesystem::path PreferencesStore::MoveAside(std::string& message) {
    const std::string base = _file.string() + ".unreadable-" + UtcStamp();
    for (int n = 1; n <= 10000; ++n) {
        std::filesystem::path candidate = n == 1 ? base : fmt::format("{}-{}", base, n);
        // RENAME_NOREPLACE fails with EEXIST instead of replacing an earlier backup, and the loop
        // goes on to the next name.
        int rc = ::renameat2(AT_FDCWD, _file.c_str(), AT_FDCWD, candidate.c_str(), RENAME_NOREPLACE);
        if (rc != 0 && (errno == EINVAL || errno == ENOSYS)) {
            // No exclusive rename on this file system: a hard link fails on an existing name
            // just the same, and then the old name can go.
            rc = ::link(_file.c_str(), candidate.c_str());
            if (rc == 0 && ::unlink(_file.c_str()) != 0) {
                // The old name could not be removed, so the new link is taken away again and the
                // file keeps just its first name. The reason is noted before that call can change
                // errno.
                message = ErrnoText(errno);
                ::unlink(candidate.c_str());
                return {};
            }
        }
        if (rc == 0) {
            // The result is not looked at: the rename has happened, and a failed sync only means a
            // power cut might undo it.
            SyncFolder(*_files, FolderOf(_file));
            return candidate;
        }
        if (errno != EEXIST) {
            message = ErrnoText(errno);
            return {};
        }
    }
    message = "too many earlier backups with the same time stamp";
    return {};
}

void PreferencesStore::RemoveLeftoverTemporaries() const {
    // Must match the pattern Save gives its temporary files, or those left by an interrupted save
    // would pile up.
    const std::string prefix = _file.filename().string() + ".tmp-";
    std::error_code ec;
    std::filesystem::directory_iterator it(FolderOf(_file), ec);
    if (ec) {
        return;  // no folder yet, or not listable: then there is nothing of ours to clean
    }
    for (; it != std::filesystem::directory_iterator(); it.increment(ec)) {
        if (ec) {
            return;
        }
        const std::string name = it->path().filename().string();
        // Something has to follow the prefix; a file named exactly like it is left alone.
        if (name.size() <= prefix.size() || name.compare(0, prefix.size(), prefix) != 0) {
            continue;
        }
        std::error_code removeError;
        std::filesystem::remove(it->path(), removeError);
        // One file that cannot be removed is reported and the rest are still tried.
        if (removeError) {
            Log::Warning(
                fmt::format("Preferences store '{}': cannot remove the leftover "
                            "temporary file '{}': {}",
                            _file.string(), it->path().string(), removeError.message()));
        }
    }
}

// lower_bound gives the first key not below the one asked for, so it must still be compared: with
// keys a and c, asking for b lands on c and gives end(). An insertion or deletion makes the
// iterator invalid.
std::vector<PreferencesStore::Entry>::const_iterator PreferencesStore::Find(std::string_view key) const {
    auto it = std::lower_bound(_entries.begin(), _entries.end(), key,
                               [](const Entry& e, std::string_view k) { return e.key < k; });
    return it != _entries.end() && it->key == key ? it : _entries.end();
}

bool PreferencesStore::HasKey(std::string_view key) const { return Find(key) != _entries.end(); }

bool PreferencesStore::HoldsInt(std::string_view key) const {
    auto it = Find(key);
    return it != _entries.end() && std::holds_alternative<int32_t>(it->value);
}

// A key holding an integer gives the default; a stored 5 is not turned into "5".
std::string PreferencesStore::GetString(std::string_view key, std::string_view defaultValue) const {
    auto it = Find(key);
    if (it != _entries.end()) {
        if (const auto* value = std::get_if<std::string>(&it->value)) {
            return *value;
        }
    }
    return std::string(defaultValue);
}

// The reverse holds too: the stored text "5" gives the default, not 5.
int32_t PreferencesStore::GetInt(std::string_view key, int32_t defaultValue) const {
    auto it = Find(key);
    if (it != _entries.end()) {
        if (const auto* value = std::get_if<int32_t>(&it->value)) {
            return *value;
        }
    }
    return defaultValue;
}

void PreferencesStore::Set(std::string_view key, std::variant<std::string, int32_t> value) {
    CheckLength("a key", key.size());
    // Searched here and not with Find, because for a missing key the place to insert it is needed.
    auto it = std::lower_bound(_entries.begin(), _entries.end(), key,
                               [](const Entry& e, std::string_view k) { return e.key < k; });
    if (it != _entries.end() && it->key == key) {
        // Writing the same value again leaves the store clean, so Save has nothing to do. The
        // comparison includes the type: the integer 1 replaces the string "1".
        if (it->value != value) {
            it->value = std::move(value);
            _dirty = true;
        }
        return;
    }
    // Inserting at the found place keeps the keys sorted.
    _entries.insert(it, Entry{std::string(key), std::move(value)});
    _dirty = true;
}

void PreferencesStore::SetString(std::string_view key, std::string_view value) {
    // Tested before the value is copied; Set tests the key.
    CheckLength("a value", value.size());
    Set(key, std::string(value));
}

void PreferencesStore::SetInt(std::string_view key, int32_t value) { Set(key, value); }

void PreferencesStore::DeleteKey(std::string_view key) {
    auto it = Find(key);
    if (it != _entries.end()) {
        _entries.erase(it);
        _dirty = true;
    }
}

// The file is not removed: the next Save writes one with no entries, just the 32-byte header.
void PreferencesStore::DeleteAll() {
    if (!_entries.empty()) {
        _entries.clear();
        _dirty = true;
    }
}

std::string PreferencesStore::Serialize() const {
    size_t bodySize = 0;
    for (const Entry& entry : _entries) {
        const auto* text = std::get_if<std::string>(&entry.value);
        // Tag, key length, key, then 4 bytes that are a string's length or the integer itself. Key
        // "ab" takes 14 bytes with the value "xyz" and 11 with an integer.
        bodySize += 1 + 4 + entry.key.size() + 4 + (text != nullptr ? text->size() : 0);
    }
    std::string body;
    body.reserve(bodySize);
    for (const Entry& entry : _entries) {
        if (const auto* text = std::get_if<std::string>(&entry.value)) {
            body.push_back(static_cast<char>(TagString));
            PutBytes(body, entry.key);
            PutBytes(body, *text);
        } else {
            body.push_back(static_cast<char>(TagInt));
            PutBytes(body, entry.key);
            PutU32(body, static_cast<uint32_t>(std::get<int32_t>(entry.value)));
        }
    }
    std::string image(Magic.data(), Magic.size());
    image.reserve(HeaderSize + body.size());
    PutU32(image, FormatVersion);
    PutU32(image, static_cast<uint32_t>(_entries.size()));
    PutU64(image, body.size());
    // The body checksum goes in first so that the header checksum covers it. At the next line the
    // image holds exactly 28 bytes, the range Parse checks.
    PutU32(image, Crc32(body));
    PutU32(image, Crc32(image));
    image += body;
    return image;
}

// The old file stays untouched until the rename, so a failure before it costs only the temporary
// file. Every failure leaves _dirty set, and the next call tries the whole save again.
bool PreferencesStore::Save() {
    // Comes before the refusals below, so a store without changes reports success even when it
    // could not write.
    if (!_dirty) {
        return true;
    }
    const auto fail = [this](std::string_view what, int error) {
        Log::Error(
            fmt::format("Preferences store '{}': could not save, {}: {}", _file.string(), what, ErrnoText(error)));
        return false;
    };
    if (_lockedOut) {
        Log::Error(
            fmt::format("Preferences store '{}': not saving, another running process uses its folder", _file.string()));
        return false;
    }
    if (_unreadableInPlace) {
        Log::Error(
            fmt::format("Preferences store '{}': not saving over the unreadable file that "
                        "could not be moved aside; load the store again once it is dealt "
                        "with",
                        _file.string()));
        return false;
    }

    const std::string image = Serialize();
    const std::filesystem::path folder = FolderOf(_file);
    // mkostemp makes the file 0600, which suits private preferences. The folder is usually
    // there already, so it is only created when the first attempt says it is missing.
    const std::string tempPattern = _file.string() + ".tmp-XXXXXX";
    std::string tempName = tempPattern;
    int fd = _files->MakeTemporary(tempName);
    if (fd < 0 && errno == ENOENT) {
        std::error_code ec;
        std::filesystem::create_directories(folder, ec);
        if (ec) {
            return fail(fmt::format("cannot create the folder '{}'", folder.string()), ec.value());
        }
        // So that the new folder itself survives a power cut along with the file in it.
        SyncFolder(*_files, FolderOf(folder));
        // The attempt may have altered the name in place, so the second one starts from the
        // pattern again.
        tempName = tempPattern;
        fd = _files->MakeTemporary(tempName);
    }
    if (fd < 0) {
        return fail(fmt::format("cannot create a temporary file in '{}'", folder.string()), errno);
    }
    // Takes the lock for a store whose folder was missing at Load or that was never loaded. It has
    // to wait until the folder exists; a store that already holds the lock passes straight
    // through.
    if (std::string why; !TakeFolderLock(why)) {
        ::close(fd);
        ::unlink(tempName.c_str());
        Log::Error(fmt::format("Preferences store '{}': not saving, {}", _file.string(), why));
        return false;
    }
    const auto discard = [&](std::string_view what) {
        // Taken first, because Close and Unlink may change errno and the log should name the
        // original failure.
        const int error = errno;
        if (fd >= 0) {
            _files->Close(fd);
        }
        _files->Unlink(tempName);
        return fail(fmt::format(fmt::runtime(what), tempName), error);
    };
    if (!WriteAll(*_files, fd, image)) {
        return discard("cannot write the temporary file '{}'");
    }
    // Must come before the rename; otherwise a power cut could leave the final name on a file
    // whose bytes never reached the disk.
    if (_files->Sync(fd) != 0) {
        return discard("cannot flush the temporary file '{}'");
    }
    const int closeResult = _files->Close(fd);
    // Set even when closing failed, so that discard does not close a number that may by then
    // belong to another file.
    fd = -1;
    if (closeResult != 0) {
        return discard("cannot close the temporary file '{}'");
    }
    // Replaces the old file in one step: whoever opens the path gets either the old content or the
    // new, not a mixture.
    if (_files->Rename(tempName, _file.string()) != 0) {
        return discard("cannot rename the temporary file '{}' over it");
    }
    if (int error = SyncFolder(*_files, folder); error != 0) {
        // The new file is in place but may not survive a power cut; staying dirty makes the
        // next Save() write it again.
        return fail(fmt::format("cannot flush the folder '{}'", folder.string()), error);
    }
    _dirty = false;
    return true;
}

}  // namespace engine
