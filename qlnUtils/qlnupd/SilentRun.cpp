/*
 * Decides from the catalogue check and the updater settings what an unattended run does, then
 * carries it out through the shell. RunSilent loads the settings, runs the catalogue download,
 * passes the component list to PlanSilentRun, and then either shows a balloon and opens the
 * updates page, or copies the planned components into a batch for the installer and opens its
 * results page. PlanSilentRun reads only the list and the settings and returns indexes into that
 * list, so RunSilent must index the same list it planned from.
 */
#include "SilentRun.h"

#include "InfoDownloader.h"
#include "Installer.h"

SilentPlan PlanSilentRun(const ComponentArray& updates, const UpdaterSettings& settings) {
    SilentPlan plan;
    // An empty list gives kNothing even for type 0, so RunSilent returns false without a balloon.
    if (updates.empty()) return plan;
    if (settings.type == 0) {
        plan.action = SilentAction::kAnnounce;
        return plan;
    }
    // Any type other than 0, 1 or 2 also leaves kNothing.
    if (settings.type != 1 && settings.type != 2) return plan;
    bool beta = false;
    for (size_t index = 0; index < updates.size(); ++index) {
        const ComponentInfo& record = updates[index];
        // Groups never take part. With type 1 only components that are already installed qualify;
        // type 2 also takes new ones.
        if (record.isGroup || (settings.type == 1 && !record.installed)) continue;
        if (record.isBeta && settings.installBeta == 0) continue;
        // Only betas that passed both filters count here.
        beta = beta || record.isBeta;
        plan.candidates.push_back(index);
    }
    // With installBeta 1, a single qualifying beta holds back everything: candidates {0, 2 (beta)}
    // become kAnnounceBetas with no candidates. Any other nonzero value installs betas along with
    // the rest.
    if (beta && settings.installBeta == 1) {
        plan.action = SilentAction::kAnnounceBetas;
        plan.candidates.clear();
    } else if (!plan.candidates.empty()) {
        plan.action = SilentAction::kInstall;
    }
    return plan;
}

bool RunSilent(const UpdaterPlace& place, ISilentRunShell& shell, const std::wstring& catalogueServer,
               const std::wstring& setupServer) {
    UpdaterSettings settings;
    settings.Load(place);
    CInfoDownloader check(nullptr, place);
    if (!catalogueServer.empty()) check.SetServer(catalogueServer);
    check.Run();
    // A reference into check, which lives to the end of the function, so the plan's indexes stay
    // valid for the batch below.
    const ComponentArray& updates = check.Components();
    const SilentPlan plan = PlanSilentRun(updates, settings);
    switch (plan.action) {
        case SilentAction::kNothing:
            return false;
        case SilentAction::kAnnounce:
            shell.Notify(L"XUI_STR_UPDATES_TRAYTIP", L"Quillon: the updates are available", L"XUI_STR_UPDATES_AVAILABLE",
                         L"The updates or/and new Quillon components are available. Click the icon or this message "
                         L"to install the updates.");
            // Notify returns only after the click, so the dialog opens only then; its restart flag
            // is the run's result.
            return shell.OpenDialog(2, nullptr);
        case SilentAction::kAnnounceBetas:
            shell.Notify(L"XUI_STR_TIP_BETA", L"Quillon: the beta versions are available", L"XUI_STR_TIPTEXT_BETA",
                         L"The beta versions of the Quillon components are available. Click the icon or this message "
                         L"to install the updates.");
            return shell.OpenDialog(2, nullptr);
        case SilentAction::kInstall:
            break;
    }
    ComponentArray batch;
    // Copies the candidates in list order.
    for (size_t index : plan.candidates) batch.push_back(updates[index]);
    CInstaller installer(nullptr, place);
    if (!setupServer.empty()) installer.SetServer(setupServer);
    installer.Run(batch);
    shell.Notify(L"XUI_STR_TIP_DOWNLOADED", L"QLN: new updates installed", L"XUI_STR_TIPTEXT_DOWNLOADED",
                 L"Quillon downloaded and installed updates.\nClick the icon to veiw installed components.");
    // The installer is passed so the results page can show its batch; it outlives the call.
    return shell.OpenDialog(3, &installer);
}
