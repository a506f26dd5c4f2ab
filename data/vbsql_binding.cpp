// Placeholder: control binding is being built; these do nothing yet.
#include "data/vbsql.h"

void VBSQL::SetControlsValue(const db::Recordset&, const platform::ControlList&) {}
void VBSQL::ClearControlsValue(const platform::ControlList&) {}
void VBSQL::AddRecord_Controls(const platform::ControlList&) {}
bool VBSQL::SetControlValue(const db::Recordset&, platform::Control&) { return false; }
void VBSQL::ClearControlValue(platform::Control&) {}
bool VBSQL::AddRecord_Control(platform::Control&) { return false; }
