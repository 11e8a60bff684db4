#include "common/config/Module_DB_Access_Columns.h"

namespace Module_DB_Access {

std::vector<TableLayout> ColumnTableLayouts() {
    return {DefaultStartLayout(), EventTriggerLayout(), ListenServerLayout(), MDROILayout(), ZelmLayout()};
}

}  // namespace Module_DB_Access
