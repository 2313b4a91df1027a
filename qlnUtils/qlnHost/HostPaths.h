// The host's paths come from the ones every program shares.
#pragma once

#include "ProgramPaths.h"

namespace qlnhost {

using qln::CreateFolderTree;
using qln::IsPortableInstall;
using qln::ModuleFolder;
using qln::ProfileFolder;

}  // namespace qlnhost
