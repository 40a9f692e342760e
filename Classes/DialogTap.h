// The outside tap of a dialog: a touch that begins outside the panel, never
// enters it and ends outside it answers the dialog (back, or "later").
#pragma once

class DialogTap {
 public:
  void began(bool insidePanel) { outside_ = !insidePanel; }
  void moved(bool insidePanel) {
    if (insidePanel) outside_ = false;
  }
  // True when the touch counts as an outside tap; the touch is then over.
  bool ended(bool insidePanel) {
    const bool tap = outside_ && !insidePanel;
    outside_ = false;
    return tap;
  }
  void cancelled() { outside_ = false; }
  bool isOutside() const { return outside_; }

 private:
  bool outside_ = false;
};
