// Runs an XUI description the way a program would, for trying out controls by hand
// and from tests:
//   xuirun <res:name | path>   (res: names the test descriptions built into it) [--lang file] [--modeless] [--log file]
//          [--screenshot name] [--close-after ms]
// The log file receives every event as "sender-id event argument", the image draws
// of the engine, "activation foreground <0|1> caption <0|1>" (whether the dialog was the
// foreground window with an active caption at the first step) and "result <code>" last.
// Exit code: the dialog's result.
#include <windows.h>

#include <cstdio>
#include <cwchar>
#include <string>

#include "XUITestHarness.h"
#include "qlntest.h"

namespace {

struct Options {
    const wchar_t* url = nullptr;
    const wchar_t* language = nullptr;
    const wchar_t* log = nullptr;
    const wchar_t* screenshot = nullptr;
    bool modeless = false;
    int closeAfterMs = 0;
};

bool ReadOptions(int argc, wchar_t** argv, Options* options) {
    for (int i = 1; i < argc; ++i) {
        const bool hasValue = i + 1 < argc;
        if (!wcscmp(argv[i], L"--lang") && hasValue) options->language = argv[++i];
        else if (!wcscmp(argv[i], L"--log") && hasValue) options->log = argv[++i];
        else if (!wcscmp(argv[i], L"--screenshot") && hasValue) options->screenshot = argv[++i];
        else if (!wcscmp(argv[i], L"--close-after") && hasValue) options->closeAfterMs = _wtoi(argv[++i]);
        else if (!wcscmp(argv[i], L"--modeless")) options->modeless = true;
        else if (!options->url) options->url = argv[i];
        else return false;
    }
    return options->url != nullptr;
}

void WriteLog(const wchar_t* path, const xuitest::CRecordingEngine& engine, const xuitest::CLoggingDialog& dialog,
              const std::string& activation, INT_PTR result) {
    if (!path) return;
    std::string text;
    for (const std::wstring& line : dialog.events) text += xuitest::Narrow(line) + "\n";
    for (const std::wstring& line : engine.draws) text += xuitest::Narrow(line) + "\n";
    text += activation;
    text += "result " + std::to_string(static_cast<long long>(result)) + "\n";
    qlntest::WriteFileBytes(path, text);
}

}  // namespace

int WINAPI wWinMain(HINSTANCE instance, HINSTANCE, PWSTR, int) {
    Options options;
    if (!ReadOptions(__argc, __wargv, &options)) return 3;
    xuitest::ComScope com;
    xuitest::CRecordingEngine engine(instance);
    if (options.language) engine.LoadStrings(options.language);
    xuitest::CLoggingDialog dialog(options.url, &engine);
    dialog.stepMs = 100;
    std::string activation;
    dialog.steps.push_back([&activation](xuitest::CLoggingDialog& d) {
        activation = std::string("activation foreground ") + (GetForegroundWindow() == d.Window() ? "1" : "0") +
                     " caption " + (d.captionActive ? "1" : "0") + "\n";
    });
    if (options.screenshot) {
        const std::wstring name = options.screenshot;
        dialog.steps.push_back([](xuitest::CLoggingDialog&) {});  // let the first paint happen
        dialog.steps.push_back([name](xuitest::CLoggingDialog& d) { qlntest::SaveScreenshot(d.Window(), name); });
    }
    if (options.closeAfterMs > 0) {
        for (int waited = 0; waited < options.closeAfterMs; waited += 100)
            dialog.steps.push_back([](xuitest::CLoggingDialog&) {});
        dialog.steps.push_back([](xuitest::CLoggingDialog& d) { d.EndWith(IDCANCEL); });
    } else {
        // Left open for a person: no end of script.
        dialog.steps.push_back([](xuitest::CLoggingDialog& d) { KillTimer(d.Window(), 0x7E57); });
    }

    INT_PTR result = 0;
    if (options.modeless) {
        HWND window = dialog.CreateModeless(nullptr);
        if (!window) return 2;
        MSG message;
        while (IsWindow(window) && GetMessageW(&message, nullptr, 0, 0) > 0) {
            if (!IsDialogMessageW(window, &message)) {
                TranslateMessage(&message);
                DispatchMessageW(&message);
            }
        }
        result = dialog.GetModelessResult();
    } else {
        result = dialog.DoModal(nullptr);
    }
    WriteLog(options.log, engine, dialog, activation, result);
    return static_cast<int>(result);
}
