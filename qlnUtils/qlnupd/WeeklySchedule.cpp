/*
 * Builds and runs schtasks.exe command lines for one named weekly task that starts the program
 * with /S. ScheduleWeeklyRun needs a scheduler (NT 6 or later) and an install that is not portable
 * before it builds the line. Scheduling, querying and deleting succeed only when schtasks exits
 * with 0. RunHidden runs each line without a console window and waits for its exit code, and
 * ScheduleHourTexts gives the 24 hour labels in the user's time format.
 */
#include "WeeklySchedule.h"

#include <windows.h>

#include <cstdio>

#include "ProgramPaths.h"
#include "Updater.h"

bool ScheduleCommandLine(const std::wstring& schtasks, int day, int hour, const std::wstring& programPath,
                         std::wstring* line) {
    // Index 0 is "*", every day, and 1 to 7 are Monday to Sunday, which is why day may be up to 7.
    static const wchar_t* const kDays[] = {L"*", L"MON", L"TUE", L"WED", L"THU", L"FRI", L"SAT", L"SUN"};
    line->clear();
    if (schtasks.empty() || day < 0 || day > 7 || hour < 0 || hour > 23) return false;
    // A quote would end the task's own quoting early; Windows paths never hold one.
    if (programPath.empty() || programPath.find(L'"') != std::wstring::npos) return false;
    wchar_t time[8];
    // Hour 7 gives "07", so the start time reads "07:00". In the line below, the program path sits
    // in escaped quotes inside /TR so a path with spaces stays one program, and /F replaces any
    // task of the same name.
    swprintf(time, ARRAYSIZE(time), L"%02d", hour);
    *line = L"\"" + schtasks + L"\" /Create /SC WEEKLY /D " + kDays[day] + L" /TN " + kScheduleTaskName +
            L" /TR \"\\\"" + programPath + L"\\\" /S\" /RL HIGHEST /ST " + time + L":00 /F";
    return true;
}

std::wstring QueryScheduleCommandLine(const std::wstring& schtasks) {
    return L"\"" + schtasks + L"\" /query /TN " + kScheduleTaskName;
}

std::wstring DeleteScheduleCommandLine(const std::wstring& schtasks) {
    return L"\"" + schtasks + L"\" /delete /TN " + kScheduleTaskName + L" /F";
}

std::wstring SchtasksPath() {
    const std::wstring folder = SystemFolder();
    return folder.empty() ? folder : folder + L"\\schtasks.exe";
}

unsigned RunHidden(const std::wstring& commandLine) {
    DWORD code = 1;
    // A process that could not be started also returns 1, the same as a failing exit.
    return RunAndWait(nullptr, commandLine, CREATE_NO_WINDOW, &code) ? code : 1;
}

bool SchedulerAvailable() {
    OSVERSIONINFOW version = {};
    version.dwOSVersionInfoSize = sizeof version;
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wdeprecated-declarations"
    if (!GetVersionExW(&version)) return false;
#pragma GCC diagnostic pop
    // Only the NT platform with a major version above 5, that is Vista and later, counts.
    return version.dwPlatformId == VER_PLATFORM_WIN32_NT && version.dwMajorVersion > 5;
}

bool MayScheduleProgram(const std::wstring& programPath) {
    const size_t slash = programPath.find_last_of(L"\\/");
    // A bare file name has no folder to check and is refused; the folder passed keeps its trailing
    // separator.
    if (slash == std::wstring::npos) return false;
    return !qln::IsPortableInstall(programPath.substr(0, slash + 1));
}

bool ScheduleWeeklyRun(int day, int hour, const std::wstring& programPath) {
    if (!SchedulerAvailable() || !MayScheduleProgram(programPath)) return false;
    std::wstring line;
    if (!ScheduleCommandLine(SchtasksPath(), day, hour, programPath, &line)) return false;
    return RunHidden(line) == 0;
}

bool ScheduledRunExists() {
    const std::wstring schtasks = SchtasksPath();
    return !schtasks.empty() && RunHidden(QueryScheduleCommandLine(schtasks)) == 0;
}

bool DeleteScheduledRun() {
    const std::wstring schtasks = SchtasksPath();
    return !schtasks.empty() && RunHidden(DeleteScheduleCommandLine(schtasks)) == 0;
}

std::vector<std::wstring> ScheduleHourTexts() {
    std::vector<std::wstring> texts;
    for (WORD hour = 0; hour < 24; ++hour) {
        SYSTEMTIME time{};
        time.wHour = hour;
        wchar_t text[64] = L"";
        if (!GetTimeFormatW(LOCALE_USER_DEFAULT, TIME_NOSECONDS, &time, nullptr, text, ARRAYSIZE(text)))
            swprintf(text, ARRAYSIZE(text), L"%u:00", hour);
        texts.push_back(text);
    }
    return texts;
}
