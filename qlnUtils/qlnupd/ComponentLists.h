// The component lists: the catalogue's list of what can be installed or updated, the
// installed components and the hidden ones.
#pragma once

#include "UpdateTicks.h"
#include "Updater.h"

// Most entries a catalogue may hold, far above any real one. A catalogue with more is
// refused as a whole: nothing of it is offered, so a part of it never passes for all of it,
// and the lists stay quick to fill.
constexpr size_t kMostCatalogueItems = 10000;

enum class CatalogueRead { kRead, kUnreadable, kTooLarge };

// Fills components from the catalogue at path with the records that are worth offering:
// newer than what is installed, beta only when betas are wanted, not hidden, with a
// setup; groups only with members. Records whose identifiers are not braced GUIDs or whose
// setup path is too long are dropped, over-long names cut, and icon names that are not
// plain file names left empty. The list is left empty when the file does not open or has
// more than mostItems entries.
CatalogueRead ParseCatalogue(const UpdaterPlace& place, const std::wstring& path, int installBeta,
                             ComponentArray* components, size_t mostItems = kMostCatalogueItems);

// Installed components, sorted by name: from "common\installed.xml" in portable mode,
// else from the uninstall records in the registry. Appends to what is there.
void BuildInstalledList(const UpdaterPlace& place, ComponentArray* components);

// Components of the local catalogue that the user hid, with their groups; none when the
// catalogue holds more entries than a catalogue may.
void BuildHiddenList(const UpdaterPlace& place, ComponentArray* components);

// Hide: every ticked record of the list is hidden from now on, every unticked one shown
// (an unticked group keeps its mark). hidden.ini is written once, whole: false when that
// failed, the file then holding the marks it had.
bool MarkHidden(const UpdaterPlace& place, const ComponentArray& records, const TickArray& ticks);
// Restore: the ticked records are shown again; false as for MarkHidden.
bool MarkRestored(const UpdaterPlace& place, const ComponentArray& records, const TickArray& ticks);

// The message for marks that could not be written, as a string-table id and its English default.
constexpr wchar_t kHiddenNotWrittenTextId[] = L"XUI_STR_MSG_HIDDENNOTSAVED";
constexpr wchar_t kHiddenNotWrittenText[] =
    L"The list of hidden components could not be saved; your choice was not kept.";

// The picture file of a list row: a catalogue record's icon in "updates\icons"; an installed
// component's "Icon" from its record, or, portable, its icon file in its own folder below the
// program folder. Empty when there is none or the names would lead out of their folder.
std::wstring ComponentIconFile(const UpdaterPlace& place, const ComponentInfo& record, bool installedList);

// Removes groups without members and sets each member's indent.
void TidyComponents(ComponentArray* components, IdentifierKeyFunction key = IdentifierKey);
