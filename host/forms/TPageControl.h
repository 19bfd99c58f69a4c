// A page control and its pages.
#pragma once

#include "host/forms/TControl.h"

class TPageControl;

class TTabSheet : public TWinControl {
 public:
  TTabSheet(TForm& owner, QString name);
  TPageControl* PageControl() const;
  bool TabVisible() const { return tabVisible_; }
  void SetTabVisible(bool visible);
  bool ChildrenShowing() const override;
  int PageIndex() const;

 protected:
  void parentChanged() override;

 private:
  bool tabVisible_ = true;
};

class TPageControl : public TWinControl {
 public:
  TPageControl(TForm& owner, QString name);
  QList<TTabSheet*> Pages() const;
  int PageCount() const { return int(Pages().size()); }
  TTabSheet* ActivePage() const { return active_; }
  int ActivePageIndex() const;
  // Shows a page from code without raising OnChanging or OnChange.
  void SetActivePage(TTabSheet* page);
  bool AcceptsFocus() const override { return true; }
  // What a person does: clicks the tab of `page`. The control takes the focus first (the
  // focused control's exit runs); a disabled or hidden page cannot be chosen. OnChanging may
  // refuse; OnChange runs after the change.
  bool UserSelectPage(TTabSheet* page);

  std::function<void(TObject* Sender, bool& AllowChange)> OnChanging;
  TNotifyEvent OnChange;

 private:
  TTabSheet* active_ = nullptr;
};
