// Times the components manager with large catalogues: the catalogue parse against one load
// of the same document, and the main window opened on the local catalogue (parse and the
// updates list filled on the window's thread, as from the tray balloon) against the same
// window opened on an empty catalogue. Prints one line per size:
// "<items> <parse ms> <load ms> <open ms> <empty open ms> <rows> <images>", medians.
//   bench_catalogue_list [repetitions] [items ...]
#include <windows.h>
#include <commctrl.h>
#include <objbase.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "BenchTiming.h"
#include "ComponentLists.h"
#include "Handles.h"
#include "MainDlg.h"
#include "ProgramPaths.h"
#include "XMLProps.h"
#include "XUIImageEngine.h"

namespace {

using bench::Median;
using bench::Now;

constexpr int kPictures = 20;  // distinct icons among the items
constexpr int kGroupEvery = 10;

std::string Guid(int n) {
    char text[40];
    snprintf(text, sizeof text, "{%08X-0000-4000-8000-000000000000}", n);
    return text;
}

bool WriteBytes(const std::wstring& path, const std::string& bytes) {
    qln::UniqueFile file(
        CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr));
    if (!file) return false;
    DWORD written = 0;
    return WriteFile(file.get(), bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr) &&
           written == bytes.size();
}

// Groups of ten: a heading and nine members, each member with one of the pictures.
bool WriteCatalogue(const std::wstring& path, int items) {
    std::string xml = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n<qlnupdate>\r\n";
    std::string group;
    for (int n = 0; n < items; ++n) {
        if (n % kGroupEvery == 0) {
            group = Guid(n);
            xml += "<item GUID=\"" + group + "\" name=\"Group " + std::to_string(n) +
                   "\" isGroup=\"1\" version=\"1.0.0.0\"/>\r\n";
            continue;
        }
        xml += "<item GUID=\"" + Guid(n) + "\" parentGUID=\"" + group + "\" name=\"Component " + std::to_string(n) +
               "\" version=\"2.0.0." + std::to_string(n % 7) + "\" size=\"" + std::to_string(1000 + n) +
               "\" setup=\"/install/setup" + std::to_string(n) + ".exe\" picture=\"pic" +
               std::to_string(n % kPictures) + ".png\" homepage=\"https://example.invalid/c" + std::to_string(n) +
               "\"/>\r\n";
    }
    xml += "</qlnupdate>\r\n";
    return WriteBytes(path, xml);
}

// The window opened as from the tray balloon; closes as soon as it is filled.
class TimedDialog : public CMainDlg {
public:
    TimedDialog(CXUIEngine* engine, const UpdaterPlace& place) : CMainDlg(engine, kFromTrayBalloon, place) {}
    int OnInitDialog() override {
        const double start = Now();
        const int result = CMainDlg::OnInitDialog();
        opened = Now() - start;
        HWND list = FindById(L"updatesList") ? FindById(L"updatesList")->GetOwnWindow() : nullptr;
        rows = list ? ListView_GetItemCount(list) : -1;
        HIMAGELIST images = list ? ListView_GetImageList(list, LVSIL_SMALL) : nullptr;
        pictures = images ? ImageList_GetImageCount(images) : -1;
        PostMessageW(GetOwnWindow(), WM_CLOSE, 0, 0);
        return result;
    }
    double opened = 0;
    int rows = 0;
    int pictures = 0;
};

double OpenWindow(CXUIEngine& engine, const UpdaterPlace& place, int* rows, int* pictures) {
    TimedDialog dialog(&engine, place);
    dialog.DoModal(nullptr);
    *rows = dialog.rows;
    *pictures = dialog.pictures;
    return dialog.opened;
}

}  // namespace

int main(int argc, char** argv) {
    const int reps = argc > 1 ? std::max(1, atoi(argv[1])) : 5;
    std::vector<int> sizes;
    for (int i = 2; i < argc; ++i) sizes.push_back(atoi(argv[i]));
    if (sizes.empty()) sizes = {10000, 30000, 100000};
    InitCommonControls();
    CoInitialize(nullptr);

    wchar_t temp[MAX_PATH];
    GetTempPathW(MAX_PATH, temp);
    UpdaterPlace place;
    place.programFolder = std::wstring(temp) + L"qln-bench-catalogue\\";
    const std::wstring base = L"Software\\qln-bench-catalogue";
    qln::UniqueKey classes, machine;
    RegCreateKeyExW(HKEY_CURRENT_USER, (base + L"\\classes").c_str(), 0, nullptr, 0, KEY_ALL_ACCESS, nullptr,
                    classes.put(), nullptr);
    RegCreateKeyExW(HKEY_CURRENT_USER, (base + L"\\machine").c_str(), 0, nullptr, 0, KEY_ALL_ACCESS, nullptr,
                    machine.put(), nullptr);
    place.classesRoot = classes.get();
    place.machineRoot = machine.get();
    qln::CreateFolderTree(place.IconsFolder());
    // The window's own component picture, from this program's copy of its resources.
    HRSRC resource = FindResourceW(nullptr, L"component.png", xui::kImageResourceType);
    HGLOBAL loaded = resource ? LoadResource(nullptr, resource) : nullptr;
    const char* bytes = loaded ? static_cast<const char*>(LockResource(loaded)) : nullptr;
    if (!bytes) return 1;
    const std::string picture(bytes, SizeofResource(nullptr, resource));
    for (int n = 0; n < kPictures; ++n)
        if (!WriteBytes(place.IconsFolder() + L"pic" + std::to_wstring(n) + L".png", picture)) return 1;

    CMyXUIEngine engine(GetModuleHandleW(nullptr));
    const std::wstring catalogue = place.CatalogueFile();
    for (int items : sizes) {
        std::vector<double> parse, load, open, empty;
        int rows = 0, pictures = 0, none = 0, nonePictures = 0;
        for (int rep = 0; rep < reps; ++rep) {
            if (!WriteCatalogue(catalogue, items)) return 2;
            double start = Now();
            ComponentArray components;
            ParseCatalogue(place, catalogue, 1, &components);
            parse.push_back(Now() - start);
            start = Now();
            {
                CXMLProps document;
                if (document.Load(catalogue.c_str(), L"qlnupdate") != 1) return 3;
            }
            load.push_back(Now() - start);
            open.push_back(OpenWindow(engine, place, &rows, &pictures));
            if (!WriteCatalogue(catalogue, 0)) return 2;
            empty.push_back(OpenWindow(engine, place, &none, &nonePictures));
        }
        printf("%d %.3f %.3f %.3f %.3f %d %d\n", items, Median(parse), Median(load), Median(open), Median(empty), rows,
               pictures);
        fflush(stdout);
    }
    classes.reset();
    machine.reset();
    RegDeleteTreeW(HKEY_CURRENT_USER, base.c_str());
    CoUninitialize();
    return 0;
}
