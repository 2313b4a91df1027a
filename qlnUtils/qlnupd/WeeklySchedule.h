// The weekly task "QLNUpdate" in the Task Scheduler that runs the components manager
// silently, kept through schtasks, whose exit code tells whether it worked.
#pragma once

#include <string>
#include <vector>

constexpr wchar_t kScheduleTaskName[] = L"QLNUpdate";

// The /Create line for a day (0 every day, 1 Monday to 7 Sunday) and an hour (0 to 23)
// that runs the program quoted with "/S"; false for a day or hour out of range, a path
// that could not be quoted, or no schtasks path.
bool ScheduleCommandLine(const std::wstring& schtasks, int day, int hour, const std::wstring& programPath,
                         std::wstring* line);
std::wstring QueryScheduleCommandLine(const std::wstring& schtasks);
std::wstring DeleteScheduleCommandLine(const std::wstring& schtasks);

// schtasks.exe of the system folder, so no program of that name in the current or the
// program's folder is run instead; empty when the folder is unknown.
std::wstring SchtasksPath();

// Runs a command line without a window and waits for it; 1 when it could not start.
unsigned RunHidden(const std::wstring& commandLine);

// False for a portable copy (a "portable" marker beside the program) or a path without a
// folder. A portable copy lives in a folder its user can write, and the task runs the
// program at the highest level: whoever may write that folder would get a program of
// theirs run as administrator every week.
bool MayScheduleProgram(const std::wstring& programPath);

// The three operations; true when schtasks ended with 0. Scheduling needs Windows NT 6 or
// later and a program that may be scheduled, and does nothing otherwise.
bool ScheduleWeeklyRun(int day, int hour, const std::wstring& programPath);
bool ScheduledRunExists();
bool DeleteScheduledRun();

// Windows NT 6 or later, where schtasks knows these switches.
bool SchedulerAvailable();

// The 24 choices of the hour box: each hour on the hour in the user's time format, without seconds.
std::vector<std::wstring> ScheduleHourTexts();
