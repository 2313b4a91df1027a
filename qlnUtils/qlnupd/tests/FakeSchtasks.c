/* Stand-in for schtasks: keeps the names of its tasks, one a line, in the file named by
 * QLNUPD_FAKE_TASKS and appends its command line to QLNUPD_FAKE_LOG. /Create adds the
 * task of /TN (replacing one of that name), /query ends with 0 only for a task that
 * exists and /delete with 0 only when it removed one; anything else ends with 1. */
#include <windows.h>
#include <shellapi.h>
#include <stdio.h>
#include <wchar.h>

/* Names past this count are not read by Load, and /Create adds none once the table is full. */
#define MAX_TASKS 32

/* Each row holds up to 127 characters plus the terminator. wWinMain refuses a longer /TN value
   before anything is stored. */
static wchar_t g_tasks[MAX_TASKS][128];
static int g_count;

static void Load(const wchar_t* path) {
    FILE* file = _wfopen(path, L"rb");
    char line[128];
    if (!file) return;
    /* fgets reads at most 127 bytes a call. Line endings are cut off and empty lines are skipped,
       so a trailing newline adds no task. */
    while (g_count < MAX_TASKS && fgets(line, sizeof line, file)) {
        line[strcspn(line, "\r\n")] = 0;
        if (line[0]) MultiByteToWideChar(CP_UTF8, 0, line, -1, g_tasks[g_count++], 128);
    }
    fclose(file);
}

static void Save(const wchar_t* path) {
    FILE* file = _wfopen(path, L"wb");
    /* 512 bytes hold any 127-unit name in UTF-8, which needs at most three bytes per UTF-16 unit
       (127 × 3 + 1 = 382). */
    char line[512];
    int index;
    if (!file) return;
    for (index = 0; index < g_count; ++index) {
        WideCharToMultiByte(CP_UTF8, 0, g_tasks[index], -1, line, sizeof line, NULL, NULL);
        fprintf(file, "%s\n", line);
    }
    fclose(file);
}

static int Find(const wchar_t* name) {
    int index;
    for (index = 0; index < g_count; ++index) {
        /* The match ignores case, so a /Create whose name differs only in case keeps the one
           entry. */
        if (lstrcmpiW(g_tasks[index], name) == 0) return index;
    }
    return -1;
}

static void Log(const wchar_t* line) {
    wchar_t path[MAX_PATH];
    FILE* file;
    char text[4096];
    /* Without the variable, or with a log that cannot be opened, the run goes on unlogged. */
    if (!GetEnvironmentVariableW(L"QLNUPD_FAKE_LOG", path, MAX_PATH) || !(file = _wfopen(path, L"ab"))) return;
    WideCharToMultiByte(CP_UTF8, 0, line, -1, text, sizeof text, NULL, NULL);
    fprintf(file, "%s\n", text);
    fclose(file);
}

int WINAPI wWinMain(HINSTANCE instance, HINSTANCE previous, LPWSTR unused, int show) {
    wchar_t state[MAX_PATH];
    const wchar_t* operation = NULL;
    const wchar_t* name = NULL;
    int count = 0, index, found, result = 1;
    LPWSTR* arguments = CommandLineToArgvW(GetCommandLineW(), &count);
    (void)instance;
    (void)previous;
    (void)unused;
    (void)show;
    /* Logged before any parsing, so even a command line that ends with 1 appears in the log. */
    Log(GetCommandLineW());
    if (!arguments) return 1;
    for (index = 1; index < count; ++index) {
        /* The last operation switch wins and all others are skipped. The value after /TN is
           consumed with it, so a task named like a switch is not read as an operation. */
        if (!lstrcmpiW(arguments[index], L"/Create") || !lstrcmpiW(arguments[index], L"/query") ||
            !lstrcmpiW(arguments[index], L"/delete"))
            operation = arguments[index];
        else if (!lstrcmpiW(arguments[index], L"/TN") && index + 1 < count)
            name = arguments[++index];
    }
    /* A name of 128 characters or more would not fit a row. It fails like a missing name, as does
       a missing state variable. */
    if (!operation || !name || wcslen(name) >= 128 ||
        !GetEnvironmentVariableW(L"QLNUPD_FAKE_TASKS", state, MAX_PATH)) {
        LocalFree(arguments);
        return 1;
    }
    Load(state);
    found = Find(name);
    if (!lstrcmpiW(operation, L"/Create")) {
        /* A name already present is left as it is. The file is still rewritten and 0 returned. */
        if (found < 0 && g_count < MAX_TASKS) lstrcpyW(g_tasks[g_count++], name);
        Save(state);
        result = 0;
    } else if (!lstrcmpiW(operation, L"/query")) {
        result = found < 0 ? 1 : 0;
    } else if (found >= 0) {
        g_tasks[found][0] = 0;
        /* Later names move up one row. When the last row is removed, only the count drops. */
        for (index = found; index + 1 < g_count; ++index) lstrcpyW(g_tasks[index], g_tasks[index + 1]);
        --g_count;
        Save(state);
        result = 0;
    }
    LocalFree(arguments);
    return result;
}
