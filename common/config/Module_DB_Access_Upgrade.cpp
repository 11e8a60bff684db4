#include "common/config/Module_DB_Access_Upgrade.h"

namespace Module_DB_Access {

void UpdateDatabase() {}

}  // namespace Module_DB_Access
