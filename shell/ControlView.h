// The binding of one control of the model to the widget that shows it: every change of the
// control shows at once, and what a person does on the widget reaches the control's
// person-level operation (UserType, UserClick, UserSelect ...), never its setters.
#pragma once

#include <QPointer>
#include <QWidget>
#include <memory>

#include "host/forms/TControl.h"

namespace rqm::shell {

class FormView;

class ControlView {
 public:
  ControlView(FormView& form, TControl& control, QWidget* widget);
  virtual ~ControlView();
  ControlView(const ControlView&) = delete;
  ControlView& operator=(const ControlView&) = delete;

  TControl& control() const { return control_; }
  QWidget* widget() const { return widget_; }
  // Where the children of a container go; nullptr for a control that holds none.
  virtual QWidget* childArea() const { return nullptr; }
  // Shows the control's state on the widget.
  void sync();

 protected:
  // The kind's own state; the common state (enabled, visible, hint, colours, font) is synced
  // before it.
  virtual void syncContent() {}
  // Which palette role the model's Color paints: the field of an entry control, the face of
  // others.
  virtual QPalette::ColorRole backgroundRole() const { return QPalette::Window; }
  virtual bool paintsBackground() const { return false; }
  bool syncing() const { return syncing_; }
  FormView& form() const { return form_; }

 private:
  FormView& form_;
  TControl& control_;
  QPointer<QWidget> widget_;
  int listener_ = 0;
  bool syncing_ = false;
};

// The tip a control's widget shows: why it is disabled when the form says so, else its hint;
// a field the operator must fill (painted in the info-background colour) says so as well.
QString toolTipOf(const TControl& control);

// The view of a control of any kind the framework has, its widget created under `parent`.
std::unique_ptr<ControlView> createControlView(FormView& form, TControl& control, QWidget* parent);

}  // namespace rqm::shell
