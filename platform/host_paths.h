// Host directories seen through DOS names: the run's short names of every folder listed,
// matching one DOS path component to a host entry, and joining host paths.
#pragma once

#include <sys/stat.h>
#include <sys/types.h>
#include <time.h>

#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "platform/dos_names.h"

namespace pxr {

// Which file a host entry is: its device and inode, and its birth time where the file system
// keeps one (an inode number freed by a delete is given to the next new file at once).
struct FileIdentity {
    dev_t device = 0;
    ino_t inode = 0;
    bool born_known = false;
    int64_t born_seconds = 0;
    uint32_t born_nanoseconds = 0;

    bool same_file(const FileIdentity& other) const;
};

// The identity of `name` in the open directory (AT_FDCWD for a path; "" with AT_EMPTY_PATH for
// the descriptor itself), symbolic links followed; with `info`, its other details as well.
// False when the host cannot tell.
bool identity_of(int directory, const char* name, int flags, FileIdentity* out,
                 struct statx* info = nullptr);

// A host entry as a directory search showed it: its host name and its identity.
struct ListedEntry {
    std::string host_name;
    FileIdentity identity;
};

// Why a DOS path component names no host entry.
enum class NoMatch {
    missing,   // nothing of that name, or the entry a listing showed under it has gone
    replaced,  // the name a listing showed now stands for another file
};

// The short names of the host folders a file layer has looked at, kept for its whole life
// so that a name once shown keeps naming the same host entry. One folder reached by two
// paths (two drive letters, a symbolic link) has one table, found by its device and inode;
// a folder that takes the place of another at the same host path (a copy restored over it)
// keeps that path's table, so that the names it still holds keep their short names. A folder
// is read again only when its modification time says it changed, or when what the kept
// table answers cannot be trusted as it stands (the entry it names has gone, or the name is
// not in it), so that a change made within one tick of the host's clock is seen as well.
//
// The entries that a directory search showed (note_listed) are held to what was shown: their
// short name (in upper case, as listed) names that host entry while it is there and the same
// file (device and inode), and nothing otherwise; it never falls back to another entry whose
// name matches. Nor does a "~N" alias that was given in the folder and whose entry has gone.
// Single-threaded: owned by one file layer.
class HostNames {
  public:
    // The entries of a host folder (without "." and "..") with their short names, in bytewise
    // host-name order. Empty when the folder cannot be read. What was listed before of
    // entries that have gone is forgotten.
    std::vector<DosNameEntry> list(const std::string& host_directory);
    // A directory search showed these entries: short name and the entry it stands for.
    void note_listed(const std::string& host_directory,
                     const std::vector<std::pair<std::string, ListedEntry>>& shown);
    // The file layer created or truncated a file: a listed name of it stands for the file now.
    void note_created(const std::string& host_directory, const std::string& host_name,
                      const FileIdentity& identity);
    // The file layer renamed a listed entry to `new_host_name` in `new_directory` at the
    // request for `dos_name`: that short name is the renamed entry's from now on, unless
    // another entry holds it or it was an alias of another; the old short name names nothing.
    void note_renamed(const std::string& old_directory, const std::string& old_host_name,
                      const std::string& new_directory, const std::string& new_host_name,
                      const std::string& dos_name);
    // True when the short name (upper case) was given in the folder to an entry not there
    // now: it names nothing for the rest of the run.
    bool names_gone_entry(const std::string& host_directory, const std::string& dos_name);

    // The host name of the entry that a DOS path component names, "" when none (`*why`
    // then says why). A component in upper case that is a short name of the folder names
    // that entry (so that an alias keeps naming its file even when another host file has the
    // alias as its real name); otherwise the exact host name, then the short name, then the
    // host name ignoring case.
    std::string match_component(const std::string& host_directory, const std::string& component,
                                NoMatch* why = nullptr);

    // The short name of a host entry inside its folder ("" when it is not there).
    std::string short_name_of(const std::string& host_directory, const std::string& host_name);

    // How many times a host folder has been read, for tests and benchmarks.
    unsigned long folder_reads() const { return folder_reads_; }

  private:
    struct KeptFolder {
        FolderAliases aliases;
        // The folder's modification time when last read.
        time_t modified_seconds = 0;
        long modified_nanoseconds = 0;
        bool read = false;
        dev_t device = 0;
        ino_t inode = 0;
        std::map<std::string, ListedEntry> listed;  // short name -> the entry shown
    };
    using FolderKey = std::pair<dev_t, ino_t>;

    // The table of the folder at that path with that identity (made when there is none).
    KeptFolder& table_for(const std::string& host_directory, const struct stat& info);
    // The folder's table when it has one, not read again; null otherwise.
    KeptFolder* known(const std::string& host_directory);
    // The folder's table brought up to date with what is in it now; null when it cannot be
    // read.
    KeptFolder* refreshed(const std::string& host_directory);
    // The folder's table as last read, read again when the folder's modification time differs;
    // null when it cannot be read. `*just_read` tells whether it was read by this call.
    KeptFolder* kept(const std::string& host_directory, bool* just_read);
    // match_component on a table; `*trusted` is false when a fresh read could answer
    // otherwise.
    std::string match_in(const KeptFolder* folder, const std::string& host_directory,
                         const std::string& component, bool* trusted, NoMatch* why) const;

    std::map<FolderKey, std::shared_ptr<KeptFolder>> folders_;
    std::map<std::string, std::shared_ptr<KeptFolder>> by_path_;
    unsigned long folder_reads_ = 0;
};

// root + "/" + parts joined with "/".
std::string join_host_path(const std::string& root, const std::vector<std::string>& parts);

}  // namespace pxr
