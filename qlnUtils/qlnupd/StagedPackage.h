// Unpacks a portable package so that its destination holds either the files it held before
// or the whole package, never a mix: every entry is checked before any is written, the
// archive is unpacked into a hidden folder beside the destination, and only then is each
// file moved into place, the file it replaces set aside until the owner keeps the result.
#pragma once

#include <string>
#include <vector>

#include "Unzipper.h"

class CStagedPackage {
public:
    // destination: a full folder path, the program folder or below it (no trailing '\').
    CStagedPackage(const std::wstring& programFolder, const std::wstring& destination);
    // Without Keep, puts back what MoveIn replaced and removes everything this wrote.
    ~CStagedPackage();
    CStagedPackage(const CStagedPackage&) = delete;
    CStagedPackage& operator=(const CStagedPackage&) = delete;

    // Checks every entry of the open archive (names, sizes, the archive's limits), then
    // unpacks all of it into the staging folder. Nothing of the destination is touched.
    // On failure the archive's LastError tells why (TooLarge for its limits).
    bool Unpack(CUnzipper* zip);
    // Moves the unpacked files into the destination, creating its folders; a file there
    // already is set aside. On failure the destination is as it was.
    bool MoveIn();
    // The result stays: what was set aside is deleted.
    void Keep();

private:
    struct Step {
        enum Kind { kFolderMade, kSetAside, kMovedIn } kind;
        std::wstring relative;  // below the destination; empty for the destination itself
    };
    bool MakeStagingFolder();
    bool MoveFolder(const std::wstring& relative);
    void RollBack();
    std::wstring Destination(const std::wstring& relative) const;

    std::wstring m_programFolder;
    std::wstring m_destination;
    std::wstring m_staging;          // the hidden folder beside the destination; empty until made
    std::vector<std::wstring> m_made;  // folders made on the way to the staging folder, outermost first
    std::vector<Step> m_steps;       // what MoveIn did, in order
    bool m_kept = false;
};
