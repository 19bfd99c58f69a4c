// The check every view test makes: the widgets built from a form agree with the form.
#pragma once

#include <gtest/gtest.h>
#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QRadioButton>
#include <QTabWidget>
#include <QToolButton>

#include "host/forms/DBCtrls.h"
#include "host/forms/Menus.h"
#include "host/forms/TButtonFlat.h"
#include "host/forms/TCheckBox.h"
#include "host/forms/TDBGrid.h"
#include "host/forms/TPageControl.h"
#include "shell/FormView.h"
#include "shell/ModelStyle.h"

namespace rqm::test {

// Every control's widget shows what the control holds: enabled, shown, text, colour, check,
// choice, page, hint, the focus, and the menu items' state.
inline void expectViewAgrees(const shell::FormView& view, const TForm& form) {
  for (TComponent* component : form.Components()) {
    // Components that are not controls, such as menu items, give null here and are passed over.
    auto* control = dynamic_cast<TControl*>(component);
    if (!control) continue;
    QWidget* w = view.widgetOf(control);
    // In a helper, ASSERT returns from the helper only: a missing widget ends this comparison, but
    // the calling test runs on.
    ASSERT_NE(w, nullptr) << control->Name().toStdString();
    const std::string name = control->Name().toStdString();
    // WA_ForceDisabled tells whether the widget itself was disabled. isEnabled() would also be
    // false under a disabled parent and so would not match the control's own Enabled().
    EXPECT_EQ(!w->testAttribute(Qt::WA_ForceDisabled), control->Enabled()) << name;
    // QTabWidget hides the pages that are not in front, whatever Visible() says, so tab sheets are
    // left out.
    if (!dynamic_cast<TTabSheet*>(control)) {
      // isHidden() reports the widget's own hiding. isVisible() would be false for each control on
      // a page that is not in front.
      EXPECT_EQ(!w->isHidden(), control->Visible()) << name;
    }
    // The memo and combo branches stand before TCustomEdit, whose branch expects a QLineEdit; a
    // control caught there first would be cast to the wrong widget and give null.
    if (auto* memo = dynamic_cast<TMemo*>(control)) {
      EXPECT_EQ(qobject_cast<QPlainTextEdit*>(w)->toPlainText(), memo->Text()) << name;
    } else if (auto* combo = dynamic_cast<TComboBox*>(control)) {
      EXPECT_EQ(qobject_cast<QComboBox*>(w)->currentIndex(), combo->ItemIndex()) << name;
    } else if (auto* edit = dynamic_cast<TCustomEdit*>(control)) {
      auto* line = qobject_cast<QLineEdit*>(w);
      EXPECT_EQ(line->text(), edit->Text()) << name;
      EXPECT_EQ(line->palette().color(QPalette::Base), shell::toQColor(edit->Color())) << name;
    } else if (auto* label = dynamic_cast<TLabel*>(control)) {
      EXPECT_EQ(qobject_cast<QLabel*>(w)->text(), label->Caption()) << name;
      EXPECT_EQ(w->font().bold(), label->Font().Bold) << name;
    } else if (auto* box = dynamic_cast<TCheckBox*>(control)) {
      EXPECT_EQ(qobject_cast<QCheckBox*>(w)->isChecked(), box->Checked()) << name;
    } else if (auto* group = dynamic_cast<TRadioGroup*>(control)) {
      const QList<QRadioButton*> buttons = w->findChildren<QRadioButton*>();
      ASSERT_EQ(buttons.size(), group->Items().size()) << name;
      // Button i must stand for item i. When ItemIndex is outside the list, every button has to be
      // unchecked.
      for (int i = 0; i < buttons.size(); ++i)
        EXPECT_EQ(buttons[i]->isChecked(), i == group->ItemIndex()) << name;
    } else if (auto* button = dynamic_cast<TButtonFlat*>(control)) {
      EXPECT_EQ(qobject_cast<QToolButton*>(w)->isChecked(), button->Down()) << name;
      EXPECT_EQ(w->toolTip(), shell::toolTipOf(*button)) << name;
    } else if (auto* pages = dynamic_cast<TPageControl*>(control)) {
      // Comparing the page widgets rather than indexes keeps the check free of the tab order.
      EXPECT_EQ(qobject_cast<QTabWidget*>(w)->currentWidget(), view.pageHolder(pages->ActivePage()))
          << name;
    } else if (auto* grid = dynamic_cast<TDBGrid*>(control)) {
      EXPECT_EQ(w->palette().color(QPalette::Base), shell::toQColor(grid->Color())) << name;
    }
  }
  QWidget* focused = view.widgetOf(form.FocusedControl());
  // When the view has no widget for the form's focused control, the focus is not checked.
  if (focused) {
    QWidget* current = QApplication::focusWidget();
    // Qt's focus may sit on an inner widget, such as one radio button of a group, so a descendant
    // of the control's widget counts as well.
    EXPECT_TRUE(current == focused || focused->isAncestorOf(current))
        << "focus on " << (current ? current->objectName().toStdString() : "nothing")
        << ", the model's on " << form.FocusedControl()->Name().toStdString();
  }
  // Menu items need this second pass because they are not controls; those without an action in the
  // view are skipped.
  for (TComponent* component : form.Components())
    if (auto* item = dynamic_cast<TMenuItem*>(component); item && view.actionOf(item)) {
      EXPECT_EQ(view.actionOf(item)->isEnabled(), item->Enabled()) << item->Name().toStdString();
      // Separators and entries that open a submenu are not choices, so their check state is not
      // compared.
      if (!item->IsSeparator() && item->Count() == 0) {
        EXPECT_EQ(view.actionOf(item)->isChecked(), item->Checked()) << item->Name().toStdString();
      }
    }
}

}  // namespace rqm::test
