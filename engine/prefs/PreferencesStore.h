#pragma once

// The preferences store: a small persistent map from UTF-8 keys to UTF-8 strings or 32-bit ints.
//
// Durability. Save() never edits the store file in place. It writes the whole store to a fresh
// temporary file beside the target ("<name>.tmp-XXXXXX"), fsyncs it, renames it over the target
// and fsyncs the folder. A reader (or the next start after a crash) therefore sees either the
// previous complete file or the new complete file, never a mix. Temporary files left behind by a
// crash are deleted by the next Load(). Those calls go through a PrefsFileSystem, so that tests
// can cut the power at each one of them (see PrefsFileSystem.h).
//
// File format, version 1. All integers are little-endian and unsigned unless noted.
//
//   offset size  field
//   0      8     magic "GRPREFS\0"
//   8      4     format version (1)
//   12     4     number of entries
//   16     8     body length in bytes
//   24     4     CRC-32 (IEEE 802.3, reflected, as in zlib) of the body
//   28     4     CRC-32 of bytes 0..27, so a damaged length is caught before it is trusted
//   32     ...   body: the entries, sorted by key bytes, no duplicates
//
//   entry:  u8  type tag (1 = string, 2 = int32)
//           u32 key length, key bytes
//           string: u32 value length, value bytes
//           int32:  4 bytes, two's complement
//
// The file must be exactly 32 + body length bytes long; anything else (short read, trailing
// bytes, a checksum mismatch, an unknown tag, a length running past the body, unsorted or
// duplicate keys, an entry count that does not match) makes the whole file unreadable. An
// unreadable file is never half-read and never deleted: it is renamed aside to
// "<name>.unreadable-<UTC time>[-N]" (never replacing an earlier backup) and the store starts
// empty. Keys and values are stored as raw bytes; the store does not validate UTF-8.
//
// In memory the entries live in a vector sorted by key. The game keeps a handful of keys, so a
// binary search over contiguous entries beats a node-based map on both lookups and the in-order
// walk that Save() does, and lookups by string_view need no temporary std::string.
//
// One process owns a store's folder at a time: Load() (or the first Save() into a folder that did
// not exist) takes an advisory lock (flock) on the folder itself. A second process finds it held,
// gets LoadStatus::Locked and an empty store that never saves, and removes nothing: its start
// cannot delete the first one's temporary file in mid-save. Stores of one process share the lock.
// A store object is used from one thread (the game's main thread).
//
// Only a regular file of at most MaxFileBytes is read, through a bounded buffer: a pipe, a device
// or a folder at the path is left alone (LoadStatus::Inaccessible), as is a file that cannot be
// opened for want of permission; neither is set aside, and the store will not save over them.

#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace engine {

class PrefsFileSystem;

class PreferencesStore {
public:
    enum class LoadStatus : int32_t {
        Loaded = 0,      // the file was read completely and its entries are now the store
        Missing = 1,     // there was no file; the store is empty
        Unreadable = 2,  // the file was damaged or could not be read; the store is empty
        // Another process holds the folder's lock; the store is empty and will not save.
        Locked = 3,
        // The path holds something that is not a regular file, or permission is refused; it is
        // left as it is, the store is empty and will not save over it.
        Inaccessible = 4,
    };

    // Far above anything the game stores; a bigger file is damaged, not read into memory.
    static constexpr uint64_t MaxFileBytes = 64u << 20;

    struct LoadResult {
        LoadStatus status = LoadStatus::Missing;
        // What was wrong with an unreadable file (empty otherwise).
        std::string message;
        // Where an unreadable file was moved; empty if it was not (or could not be) moved.
        std::filesystem::path backupPath;
    };

    explicit PreferencesStore(std::filesystem::path file);
    // Saves through files (kept by reference; it must outlive the store): what tests use to cut
    // the power under a save.
    PreferencesStore(std::filesystem::path file, PrefsFileSystem& files);
    ~PreferencesStore();
    PreferencesStore(const PreferencesStore&) = delete;
    PreferencesStore& operator=(const PreferencesStore&) = delete;

    // Replaces the contents of the store with the file's (unsaved changes are dropped) and
    // deletes temporary files that an interrupted save left beside it.
    LoadResult Load();

    bool HasKey(std::string_view key) const;
    // Whether the key holds an int (false when it is absent or holds a string).
    bool HoldsInt(std::string_view key) const;
    // A key that holds the other type of value answers with the default.
    std::string GetString(std::string_view key, std::string_view defaultValue = "") const;
    int32_t GetInt(std::string_view key, int32_t defaultValue = 0) const;

    // Setting a key to the value (and type) it already holds leaves the store clean.
    // Keys and values longer than 4 GiB - 1 bytes throw engine::ArgumentError.
    void SetString(std::string_view key, std::string_view value);
    void SetInt(std::string_view key, int32_t value);
    void DeleteKey(std::string_view key);
    void DeleteAll();

    // Writes the store if it changed since the last successful save or load; true when the file
    // now holds the store's contents. On failure it logs an error naming the file and the cause,
    // keeps the previous file intact and stays dirty, so a later Save() tries again.
    bool Save();
    bool IsDirty() const { return _dirty; }
    const std::filesystem::path& File() const { return _file; }

    // The file image Save() would write for the current contents.
    std::string Serialize() const;

private:
    struct Entry {
        std::string key;
        std::variant<std::string, int32_t> value;
    };

    std::vector<Entry>::const_iterator Find(std::string_view key) const;
    void Set(std::string_view key, std::variant<std::string, int32_t> value);
    // Moves an unreadable store file aside; returns the new path, or empty on failure.
    std::filesystem::path MoveAside(std::string& message);
    void RemoveLeftoverTemporaries() const;
    // Takes the folder's lock unless this store holds it already; false (with the reason) when
    // another process holds it or the folder cannot be opened.
    bool TakeFolderLock(std::string& why);
    void ReleaseFolderLock();

    std::filesystem::path _file;
    PrefsFileSystem* _files;
    std::vector<Entry> _entries;
    bool _dirty = false;
    // Set when an unreadable file could not be moved aside: saving would replace the only copy
    // of whatever it held, so Save() refuses until a later Load() deals with it.
    bool _unreadableInPlace = false;
    // The folder this store locked (shared with other stores of the process on the same folder).
    std::string _lockedFolder;
    // Set when another process holds the folder: nothing is saved or removed.
    bool _lockedOut = false;
};

}  // namespace engine
