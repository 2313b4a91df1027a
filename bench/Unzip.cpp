// Extracts every entry of a zip archive into a folder and prints "<milliseconds> <files>".
//   bench_unzip cunzipper ZIP FOLDER   the zip reader as its callers use it
//   bench_unzip bare ZIP FOLDER        a bare minizip loop doing the same writes (the
//                                      baseline): no name checks, no cursor, no safety
#include <windows.h>

#include <minizip/unzip.h>

#include <stdio.h>
#include <string.h>

#include <string>

#include "Unzipper.h"

namespace {

double NowMs() {
    LARGE_INTEGER frequency, now;
    QueryPerformanceFrequency(&frequency);
    QueryPerformanceCounter(&now);
    return static_cast<double>(now.QuadPart) * 1000.0 / static_cast<double>(frequency.QuadPart);
}

int WithCUnzipper(const char* zipPath, const char* folder) {
    CUnzipper zip(zipPath);
    int files = 0;
    const int count = zip.GetFileCount();
    for (int i = 0; i < count; ++i) {
        UnzipFileInfo info;
        if (!zip.GetFileInfoAt(i, &info) || !zip.UnzipCurrentFile(folder)) return -1;
        if (!info.isFolder) ++files;
    }
    return files;
}

// Makes the folders of a path, the way any extractor must; only when the entry's folder
// is not the one made last.
void MakeParents(char* path) {
    static std::string last;
    const char* slash = strrchr(path, '\\');
    const std::string parent(path, slash ? slash - path : 0);
    if (parent == last) return;
    last = parent;
    for (char* c = path + 3; *c; ++c) {
        if (*c != '\\') continue;
        *c = 0;
        CreateDirectoryA(path, nullptr);
        *c = '\\';
    }
}

int Bare(const char* zipPath, const char* folder) {
    unzFile zip = unzOpen(zipPath);
    if (!zip) return -1;
    static char buffer[0x5000];
    int files = 0;
    for (int more = unzGoToFirstFile(zip); more == UNZ_OK; more = unzGoToNextFile(zip)) {
        unz_file_info info;
        char name[261];
        if (unzGetCurrentFileInfo(zip, &info, name, sizeof name, nullptr, 0, nullptr, 0) != UNZ_OK) return -1;
        char path[MAX_PATH];
        snprintf(path, sizeof path, "%s\\%s", folder, name);
        for (char* c = path; *c; ++c)
            if (*c == '/') *c = '\\';
        MakeParents(path);
        const size_t length = strlen(path);
        if (path[length - 1] == '\\') continue;
        HANDLE out = CreateFileA(path, GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
        if (out == INVALID_HANDLE_VALUE || unzOpenCurrentFile(zip) != UNZ_OK) return -1;
        int got;
        while ((got = unzReadCurrentFile(zip, buffer, sizeof buffer)) > 0) {
            DWORD put;
            WriteFile(out, buffer, got, &put, nullptr);
        }
        unzCloseCurrentFile(zip);
        FILETIME local, utc;
        DosDateTimeToFileTime(HIWORD(info.dosDate), LOWORD(info.dosDate), &local);
        LocalFileTimeToFileTime(&local, &utc);
        SetFileTime(out, &utc, nullptr, &utc);
        CloseHandle(out);
        ++files;
    }
    unzClose(zip);
    return files;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 4) {
        fprintf(stderr, "usage: bench_unzip cunzipper|bare ZIP FOLDER\n");
        return 2;
    }
    const double start = NowMs();
    const int files = strcmp(argv[1], "bare") == 0 ? Bare(argv[2], argv[3]) : WithCUnzipper(argv[2], argv[3]);
    const double elapsed = NowMs() - start;
    if (files < 0) {
        fprintf(stderr, "bench_unzip: extraction failed\n");
        return 1;
    }
    printf("%.1f %d\n", elapsed, files);
    return 0;
}
