// Visible parts of a form: the state a person sees, the layout the view builds from, and the
// focus and click operations a person performs.
#pragma once

#include <QList>

#include "host/forms/Graphics.h"
#include "host/forms/TComponent.h"

class TWinControl;

enum class TAlign { alNone, alTop, alBottom, alLeft, alRight, alClient };

// Where a control sits in its parent's grid of rows and columns.
struct TLayoutCell {
  int Row = -1;  // -1: not placed; the view puts it after the placed ones
  int Column = 0;
  int RowSpan = 1;
  int ColumnSpan = 1;
  bool operator==(const TLayoutCell&) const = default;
};

class TControl : public TComponent {
 public:
  TControl(TForm& owner, QString name);
  ~TControl() override;

  TWinControl* Parent() const { return parent_; }
  void SetParent(TWinControl* parent);

  bool Enabled() const { return enabled_; }
  void SetEnabled(bool enabled);
  bool Visible() const { return visible_; }
  void SetVisible(bool visible);
  TColor Color() const { return color_; }
  void SetColor(TColor color);
  QString Caption() const { return caption_; }
  void SetCaption(const QString& caption);
  QString Hint() const { return hint_; }
  void SetHint(const QString& hint);
  // Why the control is disabled, where the form knows it: shown instead of the hint while it
  // is. Empty: the hint stays.
  QString DisabledHint() const { return disabledHint_; }
  void SetDisabledHint(const QString& reason);
  bool ShowHint() const { return showHint_; }
  void SetShowHint(bool show);
  const TFont& Font() const { return font_; }
  void SetFont(const TFont& font);

  // Layout declaration for the view.
  TAlign Align() const { return align_; }
  void SetAlign(TAlign align);
  const TLayoutCell& Cell() const { return cell_; }
  void SetCell(int row, int column, int rowSpan = 1, int columnSpan = 1);
  int Width() const { return width_; }  // preferred size in pixels, 0 for the view's choice
  int Height() const { return height_; }
  void SetSize(int width, int height);
  int TabOrder() const { return tabOrder_; }
  void SetTabOrder(int order);

  // Placed in `container`, directly or in one of its children.
  bool IsInside(const TWinControl* container) const;
  // Shown: visible, inside visible parents and, on a page, on the active page.
  bool Showing() const;
  // Enabled and inside enabled parents.
  bool EnabledInParents() const;
  // Whether the control can take the focus now.
  bool CanFocus() const;
  virtual bool AcceptsFocus() const { return false; }
  bool Focused() const;

  // Focus from code: the focused control's exit runs first; a failure there propagates and the
  // focus stays. Returns false, doing nothing, when the control cannot take the focus.
  bool SetFocus();
  // What a person does: the same inside the form's dispatch. True when the focus is here now.
  bool UserFocus();

  TNotifyEvent OnEnter, OnExit, OnClick;

  // Run by the form when the focus arrives or leaves; data-aware controls add their own steps.
  virtual void DoEnter();
  virtual void DoExit();

 protected:
  virtual void parentChanged() {}
  // Runs `operation` as a person's action: focuses the control first when it takes the focus.
  // Returns false when the control cannot be used (disabled, hidden) or the operation failed.
  bool userAction(const std::function<void()>& operation, bool takesFocus);

 private:
  TWinControl* parent_ = nullptr;
  bool enabled_ = true;
  bool visible_ = true;
  TColor color_ = clBtnFace;
  QString caption_;
  QString hint_;
  QString disabledHint_;
  bool showHint_ = true;
  TFont font_;
  TAlign align_ = TAlign::alNone;
  TLayoutCell cell_;
  int width_ = 0, height_ = 0;
  int tabOrder_ = -1;
};

// A control that holds other controls: panels, group boxes, pages.
class TWinControl : public TControl {
 public:
  using TControl::TControl;
  const QList<TControl*>& Controls() const { return controls_; }
  // Whether its children are shown; a page is shown only while it is the active one.
  virtual bool ChildrenShowing() const { return Showing(); }

 private:
  friend class TControl;
  QList<TControl*> controls_;
};
