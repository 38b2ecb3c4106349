#pragma once

#include <array>
#include <cstdint>
#include <string>

#include "core/ConfigIni.h"

namespace quorvel {

// An option check box as the settings see it: its state, and its Tag, the value it stores.
class OptionBox {
 public:
  virtual ~OptionBox() = default;
  virtual bool Checked() const = 0;
  // Runs the box's click handler when, and only when, the state changes.
  virtual void SetChecked(bool checked) = 0;
  virtual std::int32_t Tag() const = 0;
  virtual void SetTag(std::int32_t tag) = 0;
};

// The click handler of the option boxes: the Tag follows the state.
void chk1Click(OptionBox& box);

// A box that only keeps its state and Tag, running chk1Click on every change of state.
class OptionBoxModel final : public OptionBox {
 public:
  explicit OptionBoxModel(bool checked) : checked_(checked) {}
  bool Checked() const override { return checked_; }
  void SetChecked(bool checked) override;
  std::int32_t Tag() const override { return tag_; }
  void SetTag(std::int32_t tag) override { tag_ = tag; }

 private:
  bool checked_;
  std::int32_t tag_ = 0;
};

// What the settings are loaded into and saved from: the folder text and the five boxes
// chk1, chk2, chk3, chkAutoDelRow and chkNaturalOrder.
class SettingsControls {
 public:
  virtual ~SettingsControls() = default;
  virtual std::string FolderText() = 0;
  virtual void SetFolderText(const std::string& text) = 0;
  virtual OptionBox& chk1() = 0;
  virtual OptionBox& chk2() = 0;
  virtual OptionBox& chk3() = 0;
  virtual OptionBox& chkAutoDelRow() = 0;
  virtual OptionBox& chkNaturalOrder() = 0;
};

inline constexpr const char* kSettingsSection = "Main";

// Reads the settings into the controls, defaults where the file has none.
void LoadSettings(SettingsControls& controls,
                  const ConfigLocation& at = ConfigLocation::BesideExecutable());
// Writes the settings from the controls; each write stands on its own.
void SaveSettings(SettingsControls& controls,
                  const ConfigLocation& at = ConfigLocation::BesideExecutable());

}  // namespace quorvel
