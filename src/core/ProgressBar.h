#pragma once

namespace quorvel {

// A progress bar as the platform's control behaves: range 0 to a maximum, a position and a
// step; a step that would pass the maximum starts the bar again from its beginning.
class ProgressBar {
 public:
  virtual ~ProgressBar() = default;
  virtual void SetMax(int max) = 0;
  virtual void SetPosition(int position) = 0;
  virtual void SetStep(int step) = 0;
  virtual void StepIt() = 0;

  // Where StepIt takes a bar.
  static int SteppedPosition(int position, int step, int max) {
    const int next = position + step;
    return next > max ? 0 : next;
  }
};

// A bar that only keeps its numbers: for runs without a window, and for tests.
class ProgressBarModel : public ProgressBar {
 public:
  void SetMax(int max) override { max_ = max; }
  void SetPosition(int position) override { position_ = position; }
  void SetStep(int step) override { step_ = step; }
  void StepIt() override { position_ = SteppedPosition(position_, step_, max_); }

  int max() const { return max_; }
  int position() const { return position_; }
  int step() const { return step_; }

 private:
  int max_ = 100;
  int position_ = 0;
  int step_ = 10;
};

}  // namespace quorvel
