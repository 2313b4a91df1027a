// What an element makes for one run of its dialog (fonts, menus, image caches, popups),
// freed when the dialog's windows have gone, so a dialog object run again starts clean.
#pragma once

#include <functional>
#include <memory>
#include <utility>
#include <vector>

namespace xui {

class RunResources {
public:
    RunResources() = default;
    RunResources(const RunResources&) = delete;
    RunResources& operator=(const RunResources&) = delete;
    ~RunResources() { Release(); }

    // Takes an owner (qln::UniqueFont, UniqueMenu ...) and returns its handle, valid
    // until the run ends.
    template <class Owner>
    auto Keep(Owner owner) -> decltype(owner.get()) {
        auto held = std::make_shared<Owner>(std::move(owner));
        auto handle = held->get();
        m_actions.push_back([held]() { held->reset(); });
        return handle;
    }
    // Runs the action when the run ends.
    void AtEnd(std::function<void()> action) { m_actions.push_back(std::move(action)); }

    // Ends the run: the last thing kept is freed first.
    void Release() {
        std::vector<std::function<void()>> actions;
        actions.swap(m_actions);
        for (auto it = actions.rbegin(); it != actions.rend(); ++it) (*it)();
    }
    bool Empty() const { return m_actions.empty(); }

private:
    std::vector<std::function<void()>> m_actions;
};

}  // namespace xui
