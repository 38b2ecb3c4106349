#include "core/Settings.h"

namespace quorvel {
namespace {

struct BoxSetting {
  OptionBox& (SettingsControls::*box)();
  const char* key;
  std::int32_t defaultValue;
};

// The boxes in the order they are loaded and saved.
constexpr std::array<BoxSetting, 5> kBoxes = {{
    {&SettingsControls::chk1, "HtmlEquateTxt", 1},
    {&SettingsControls::chk2, "HtmlTotalTxt", 0},
    {&SettingsControls::chk3, "AutoCall", 1},
    {&SettingsControls::chkAutoDelRow, "AutoDelRow", 0},
    {&SettingsControls::chkNaturalOrder, "NaturalOrder", 0},
}};

constexpr const char* kFolderKey = "HtmlDir";

}  // namespace

void chk1Click(OptionBox& box) {
  box.SetTag(box.Checked() ? 1 : 0);
}

void OptionBoxModel::SetChecked(bool checked) {
  if (checked == checked_) return;
  checked_ = checked;
  chk1Click(*this);
}

void LoadSettings(SettingsControls& controls, const ConfigLocation& at) {
  controls.SetFolderText(ReadConfigString(kSettingsSection, kFolderKey, "", at));
  for (const BoxSetting& setting : kBoxes) {
    OptionBox& box = (controls.*setting.box)();
    const std::int32_t v =
        ReadConfigInteger(kSettingsSection, setting.key, setting.defaultValue, at);
    // The Tag keeps what was stored unless the state changes, which runs the click handler.
    box.SetTag(v);
    box.SetChecked(v == 1);
  }
}

void SaveSettings(SettingsControls& controls, const ConfigLocation& at) {
  WriteConfigString(kSettingsSection, kFolderKey, controls.FolderText(), at);
  for (const BoxSetting& setting : kBoxes) {
    WriteConfigInteger(kSettingsSection, setting.key, (controls.*setting.box)().Tag(), at);
  }
}

}  // namespace quorvel
