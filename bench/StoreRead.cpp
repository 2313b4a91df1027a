// Times what the host's start-up does with a store of many toolbars (list the ids, then
// read every toolbar) against the baseline of parsing the same file once. Prints one line
// per size: "<toolbars> <store milliseconds> <parse milliseconds>", medians.
#include <windows.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "BenchTiming.h"
#include "ToolbarStore.h"
#include "XMLProps.h"

namespace {

using bench::Median;
using bench::Now;

// Writes a store whose toolbars have ids 1 to `toolbars` and are alike in everything but the id,
// so each size differs only in count; a false result makes main exit with 1.
bool WriteStore(const std::wstring& path, int toolbars) {
    std::string xml = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n<qlnhost nextID=\"1\"><toolbars>";
    for (int id = 1; id <= toolbars; ++id) {
        xml += "<toolbar id=\"" + std::to_string(id) +
               "\" left=\"0\" right=\"300\" top=\"0\" bottom=\"30\" dockState=\"1\" alpha=\"255\">"
               "<tag/><guid>{F1447D00-6982-43AF-A009-67051ACA4E3B}</guid><data>standin;buttons=4</data>"
               "<side side=\"1\" monitor=\"\\\\.\\DISPLAY1\" left=\"0\" top=\"0\" right=\"300\" bottom=\"30\"/>"
               "</toolbar>\r\n";
    }
    xml += "</toolbars></qlnhost>\r\n";
    return bench::WriteFileBytes(path, xml);
}

}  // namespace

int main(int argc, char** argv) {
    // Defaults to 5 repetitions; a zero or non-numeric argument gives atoi 0, which max raises to
    // 1.
    const int reps = argc > 1 ? std::max(1, atoi(argv[1])) : 5;
    CoInitialize(nullptr);
    wchar_t folder[MAX_PATH];
    GetTempPathW(MAX_PATH, folder);
    const std::wstring path = std::wstring(folder) + L"qln-bench-standalone.xml";
    // Both sizes reuse one temp path, so the 10000-toolbar store overwrites the 1000 one.
    for (int toolbars : {1000, 10000}) {
        if (!WriteStore(path, toolbars)) return 1;
        std::vector<double> store, parse;
        for (int rep = 0; rep < reps; ++rep) {
            // The braces end the store's lifetime before the clock is read, so its tear-down is
            // timed too.
            double start = Now();
            {
                qlnhost::ToolbarStore toolbarStore(path);
                qlnhost::ToolbarRecord record;
                int read = 0;
                for (int id : toolbarStore.ToolbarIds()) read += toolbarStore.ReadToolbar(id, &record) ? 1 : 0;
                // Exits with 2 when fewer toolbars read back than were written, so a partial read
                // never prints a time.
                if (read != toolbars) return 2;
            }
            store.push_back(Now() - start);
            start = Now();
            {
                CXMLProps doc;
                if (!doc.Load(path.c_str(), L"qlnhost")) return 3;
            }
            parse.push_back(Now() - start);
        }
        printf("%d %.3f %.3f\n", toolbars, Median(store), Median(parse));
    }
    DeleteFileW(path.c_str());
    CoUninitialize();
    return 0;
}
