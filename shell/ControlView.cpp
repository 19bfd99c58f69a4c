/*
 * Builds a Qt widget for a model control and keeps the two in step. createControlView picks the
 * view class; the view listens to its control, and a reported change runs sync, which writes the
 * common properties to the widget and then calls the class's syncContent. In the other direction,
 * event filters and Qt signals hand what the person does to the model's User methods, and the
 * widget then shows what the model made of it. While a sync runs, the syncing flag keeps signals
 * the widget emits from being taken for the person's actions.
 */
#include "shell/ControlView.h"

#include <QApplication>
#include <QButtonGroup>
#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QFocusEvent>
#include <QFrame>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QRadioButton>
#include <QTabBar>
#include <QTabWidget>
#include <QTextBlock>
#include <QTimer>
#include <QToolButton>

#include "host/forms/Captions.h"
#include "host/forms/DBCtrls.h"
#include "host/forms/DateEdit.h"
#include "host/forms/TBtnPesquisa.h"
#include "host/forms/TButtonFlat.h"
#include "host/forms/TCheckBox.h"
#include "host/forms/TDBGrid.h"
#include "host/forms/TDBNavigator.h"
#include "host/forms/TForm.h"
#include "host/forms/TImage.h"
#include "host/forms/TPageControl.h"
#include "host/forms/TPanel.h"
#include "shell/FormView.h"
#include "shell/GridView.h"
#include "shell/ModelStyle.h"
#include "shell/PersonInput.h"

namespace rqm::shell {

// No sync runs here: the derived class is not built yet, so its syncContent could not be reached.
// The widget shows the model's state only once sync has been called from outside or by a change.
ControlView::ControlView(FormView& form, TControl& control, QWidget* widget)
    : form_(form), control_(control), widget_(widget) {
  widget->setObjectName(control.Name());
  // The listener captures this, so the destructor has to take it off again; the control must
  // therefore still exist when its view is destroyed.
  listener_ = control.AddChangeListener([this](TComponent&) { sync(); });
}

// A disabled control's reason comes first, even with ShowHint off. Otherwise the hint is used, and
// an enabled edit coloured clInfoBk gets the required mark: the hint "Filial" becomes "Filial
// (preenchimento obrigatório)", and without a hint the mark stands alone.
QString toolTipOf(const TControl& control) {
  if (!control.Enabled() && !control.DisabledHint().isEmpty()) return control.DisabledHint();
  const QString hint = control.ShowHint() ? control.Hint() : QString();
  const bool required = dynamic_cast<const TCustomEdit*>(&control) && control.Color() == clInfoBk &&
                        control.Enabled();
  if (!required) return hint;
  const QString mark = QStringLiteral("Preenchimento obrigatório");
  return hint.isEmpty() ? mark : hint + QStringLiteral(" (") + mark.toLower() + QLatin1Char(')');
}

ControlView::~ControlView() {
  control_.RemoveChangeListener(listener_);
}

void ControlView::sync() {
  // A sync asked for while one is running returns at once; this stops a loop through a widget
  // signal or a model change that the running sync itself causes.
  if (!widget_ || syncing_) return;
  syncing_ = true;
  QWidget* w = widget_;
  w->setEnabled(control_.Enabled());
  // Pages are shown by their page control, not by themselves.
  if (!dynamic_cast<TTabSheet*>(&control_)) w->setVisible(control_.Visible());
  w->setToolTip(toolTipOf(control_));
  w->setFont(toQFont(control_.Font(), QApplication::font()));
  // Built from the application's palette on every sync, so a colour the control has since given up
  // does not linger from an earlier one.
  QPalette palette = QApplication::palette();
  if (paintsBackground()) palette.setColor(backgroundRole(), toQColor(control_.Color()));
  if (control_.Font().Color != clWindowText) {
    // Disabled text keeps the desktop's grey.
    const QColor text = toQColor(control_.Font().Color);
    for (QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive}) {
      palette.setColor(group, QPalette::Text, text);
      palette.setColor(group, QPalette::WindowText, text);
    }
  }
  w->setPalette(palette);
  // A docked control keeps only the measure across its docking side. One of 600 by 40 at alTop
  // gets the fixed height 40 and a free width; at alLeft it gets the fixed width 600 and a free
  // height. alClient fixes neither, and a measure of 0 is left to Qt.
  const TAlign align = control_.Align();
  const bool stretchesAcross = align == TAlign::alTop || align == TAlign::alBottom;
  const bool stretchesDown = align == TAlign::alLeft || align == TAlign::alRight;
  if (control_.Width() > 0 && !stretchesAcross && align != TAlign::alClient)
    w->setFixedWidth(control_.Width());
  if (control_.Height() > 0 && !stretchesDown && align != TAlign::alClient)
    w->setFixedHeight(control_.Height());
  syncContent();
  syncing_ = false;
}

namespace {

// Fields of at most this many characters are codes and numbers rather than names.
constexpr int kCodeChars = 20;

// F4, or Alt+Down as a combo box opens its list: the search of the field.
bool opensSearch(const QKeyEvent& key) {
  // Masking drops flags such as KeypadModifier, which would otherwise make the exact comparisons
  // below fail.
  const Qt::KeyboardModifiers modifiers =
      key.modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::ShiftModifier);
  return (key.key() == Qt::Key_F4 && modifiers == Qt::NoModifier) ||
         (key.key() == Qt::Key_Down && modifiers == Qt::AltModifier);
}

// Enter (the keypad's too) and Escape, without Alt or Shift; Ctrl+Enter counts as Enter.
bool isDialogKey(const QKeyEvent& key) {
  if (key.modifiers() & (Qt::AltModifier | Qt::ShiftModifier | Qt::MetaModifier)) return false;
  // Ctrl+Escape is refused here, although Ctrl+Enter passes as Enter.
  if (key.key() == Qt::Key_Escape) return !(key.modifiers() & Qt::ControlModifier);
  return key.key() == Qt::Key_Return || key.key() == Qt::Key_Enter;
}

// Sends a person's keys and focus moves on an entry widget to its control.
class EntryInput : public QObject {
 public:
  EntryInput(FormView& form, TCustomEdit& edit, bool multiLine, QObject* owner)
      : QObject(owner), form_(form), edit_(edit), multiLine_(multiLine) {}

  // Returning true keeps the event from the Qt widget. Typed characters thus do not reach the Qt
  // editor directly: they go to the model through UserType, and the resulting text comes back to
  // the widget through the view's syncContent.
  bool eventFilter(QObject* watched, QEvent* event) override {
    switch (event->type()) {
      // A Qt editor accepts this event for its own editing keys, and Qt then delivers the key as
      // typing instead of firing the short cut. Consuming the event first prevents that.
      case QEvent::ShortcutOverride: {
        auto* key = static_cast<QKeyEvent*>(event);
        // The form's short cuts (Ctrl+L ...) win over the editor's own keys, except copy and paste.
        if (isCommandKey(*key) && !key->matches(QKeySequence::Paste) &&
            !key->matches(QKeySequence::Copy))
          return true;
        return false;
      }
      case QEvent::KeyPress:
        return keyPressed(*static_cast<QKeyEvent*>(event));
      case QEvent::FocusIn:
        form_.personFocused(edit_, static_cast<QFocusEvent*>(event)->reason());
        return false;
      default:
        return false;
    }
  }

 private:
  bool keyPressed(const QKeyEvent& key) {
    // Pasted text takes the same way as typing. A single-line edit gets only the part before the
    // first line break, so "A", a break and "B" paste as "A"; an empty clipboard changes nothing,
    // but the key is still consumed.
    if (key.matches(QKeySequence::Paste)) {
      const QString text = QApplication::clipboard()->text();
      if (!text.isEmpty())
        edit_.UserType(multiLine_ ? text : text.split(QLatin1Char('\n')).first());
      return true;
    }
    if (key.key() == Qt::Key_Delete && edit_.AllSelected()) {
      edit_.UserClear();
      return true;
    }
    if (opensSearch(key) && form_.openSearchOf(edit_)) return true;
    // With Ctrl held, Enter goes straight to the dialog and skips UserType. The test stands before
    // the typed characters are looked at, so it also works in a memo, where plain Enter is text.
    if (isDialogKey(key) && (key.modifiers() & Qt::ControlModifier))
      return form_.dialogKey(key.key());
    const std::optional<QString> typed = typedCharacters(key);
    // Keys that yield no characters go on to Qt, except Delete and Cut. Those would change the
    // widget's text without the model knowing, so they are swallowed; Delete has an effect only in
    // the case above, with the whole text selected.
    if (!typed) return key.key() == Qt::Key_Delete || key.matches(QKeySequence::Cut);
    // In a memo only Escape takes this branch; Enter falls through to the last UserType and is
    // entered as text.
    if (isDialogKey(key) && !(multiLine_ && key.key() != Qt::Key_Escape)) {
      // The model sees the key (OnKeyPress), then the dialog's default or cancel button.
      edit_.UserType(*typed);
      form_.dialogKey(key.key());
      return true;
    }
    if (*typed == QString(QChar(key::kTab))) {
      // The model sees the Tab (OnKeyPress), then the desktop moves the focus.
      edit_.UserType(*typed);
      return false;
    }
    edit_.UserType(*typed);
    return true;
  }

  FormView& form_;
  TCustomEdit& edit_;
  bool multiLine_;
};

// Reports a person's focus moves on a widget that takes no typing, and its dialog and search
// keys.
class FocusInput : public QObject {
 public:
  FocusInput(FormView& form, TControl& control, QObject* owner)
      : QObject(owner), form_(form), control_(control) {}
  bool eventFilter(QObject*, QEvent* event) override {
    if (event->type() == QEvent::FocusIn)
      form_.personFocused(control_, static_cast<QFocusEvent*>(event)->reason());
    if (event->type() == QEvent::KeyPress) {
      const auto& key = *static_cast<QKeyEvent*>(event);
      // The form's answer decides whether the widget still gets the key: on false, Qt handles it
      // as usual.
      if (opensSearch(key)) return form_.openSearchOf(control_);
      if (isDialogKey(key)) return form_.dialogKey(key.key());
    }
    return false;
  }

 private:
  FormView& form_;
  TControl& control_;
};

class LabelView : public ControlView {
 public:
  LabelView(FormView& form, TLabel& label, QWidget* parent)
      : ControlView(form, label, new QLabel(parent)), label_(label) {}

 protected:
  void syncContent() override {
    auto* w = static_cast<QLabel*>(widget());
    w->setText(withoutAccelerator(label_.Caption()));
  }

 private:
  TLabel& label_;
};

class EditView : public ControlView {
 public:
  EditView(FormView& form, TCustomEdit& edit, QWidget* parent)
      : ControlView(form, edit, new QLineEdit(parent)), edit_(edit) {
    auto* w = static_cast<QLineEdit*>(widget());
    w->installEventFilter(new EntryInput(form, edit, false, w));
    // The standard menu's Cut, Paste and Delete would edit the widget directly, past EntryInput
    // and so past the model.
    w->setContextMenuPolicy(Qt::NoContextMenu);
    if (auto* bound = dynamic_cast<TDBEdit*>(&edit); bound && bound->Field())
      w->setAlignment(qtAlignment(bound->Field()->Alignment) | Qt::AlignVCenter);
    // sync fixes the width of a control that has one of its own, so the minimum widths below serve
    // only controls whose width is left to the layout.
    if (edit.Width() > 0) return;
    if (dynamic_cast<TDateEditPlus*>(&edit))
      w->setMinimumWidth(w->fontMetrics().horizontalAdvance(QStringLiteral("00/00/00000")) + 16);
    else if (auto* bound = dynamic_cast<TDBEdit*>(&edit); bound && bound->Field())
      preferWidthFor(bound->Field());
  }

 protected:
  // Qt entry widgets fill their text area with Base, so the control's Color has to go into that
  // role to be seen.
  QPalette::ColorRole backgroundRole() const override { return QPalette::Base; }
  bool paintsBackground() const override { return true; }
  void syncContent() override {
    auto* w = static_cast<QLineEdit*>(widget());
    if (w->text() != edit_.Text()) w->setText(edit_.Text());
    w->setReadOnly(edit_.ReadOnly());
    // The widget keeps no caret position of its own: a focused edit whose text is wholly selected
    // in the model is shown so, and otherwise the cursor goes to the end. A caret the person has
    // placed elsewhere is moved by the next sync.
    if (edit_.Focused() && edit_.AllSelected())
      w->selectAll();
    else
      w->setCursorPosition(int(w->text().size()));
  }

 private:
  // Derives a minimum width from a string field's length; other types and fields without a size
  // keep Qt's own. With a digit 7 pixels wide, 10 characters give 10 * 7 + 16 = 86, while 3
  // characters count as 4 and give 44, raised to 48. A length of 60 is cut to 40 and, being above
  // kCodeChars, is measured in halves of an M.
  void preferWidthFor(const TField* field) {
    if (field->DataType() != TFieldType::ftString || field->Size() <= 0) return;
    // Short fields hold codes, numbers and dates, whose digits and separators are wider than
    // the average letter of a name.
    const int chars = qBound(4, field->DisplayWidth > 0 ? field->DisplayWidth : field->Size(), 40);
    const QFontMetrics metrics = widget()->fontMetrics();
    const int perChar = chars <= kCodeChars ? metrics.horizontalAdvance(QLatin1Char('0'))
                                            : metrics.horizontalAdvance(QLatin1Char('M')) / 2;
    const int width = perChar * chars + 16;
    widget()->setMinimumWidth(qMax(48, width));
  }
  TCustomEdit& edit_;
};

// A memo asks for a few lines; the layout gives it more where its place stretches.
class MemoWidget : public QPlainTextEdit {
 public:
  using QPlainTextEdit::QPlainTextEdit;
  QSize sizeHint() const override { return {320, 4 * fontMetrics().lineSpacing() + 12}; }
};

class MemoView : public ControlView {
 public:
  MemoView(FormView& form, TCustomEdit& memo, QWidget* parent)
      : ControlView(form, memo, new MemoWidget(parent)), memo_(memo) {
    auto* w = static_cast<QPlainTextEdit*>(widget());
    w->installEventFilter(new EntryInput(form, memo, true, w));
    // EntryInput lets Tab through to Qt after telling the model; without this setting the editor
    // would insert a tab character instead of moving the focus.
    w->setTabChangesFocus(true);
    w->setContextMenuPolicy(Qt::NoContextMenu);
    w->setMinimumHeight(48);
  }

 protected:
  QPalette::ColorRole backgroundRole() const override { return QPalette::Base; }
  bool paintsBackground() const override { return true; }
  void syncContent() override {
    auto* w = static_cast<QPlainTextEdit*>(widget());
    // setPlainText discards the undo history and puts the cursor at the start, so it runs only
    // when the texts differ, and the cursor is moved to the end afterwards.
    if (w->toPlainText() != memo_.Text()) w->setPlainText(memo_.Text());
    w->setReadOnly(memo_.ReadOnly());
    QTextCursor cursor = w->textCursor();
    cursor.movePosition(QTextCursor::End);
    w->setTextCursor(cursor);
  }

 private:
  TCustomEdit& memo_;
};

class ComboView : public ControlView {
 public:
  ComboView(FormView& form, TComboBox& combo, QWidget* parent)
      : ControlView(form, combo, new QComboBox(parent)), combo_(combo) {
    auto* w = static_cast<QComboBox*>(widget());
    w->setEditable(combo.Style == TComboBoxStyle::csDropDown);
    w->installEventFilter(new EntryInput(form, combo, false, w));
    // setEditable has created an inner QLineEdit, a widget of its own that needs its own filter. A
    // combo that is not editable has none and returns null here.
    if (w->lineEdit())
      w->lineEdit()->installEventFilter(new EntryInput(form, combo, false, w->lineEdit()));
    // activated reports only a person's choice, not setCurrentIndex. Qt has already changed the
    // widget by then, so the closing sync puts it back if the model kept another item.
    QObject::connect(w, &QComboBox::activated, w, [this](int index) {
      if (!syncing()) combo_.UserSelect(index);
      sync();
    });
  }

 protected:
  QPalette::ColorRole backgroundRole() const override { return QPalette::Base; }
  bool paintsBackground() const override { return true; }
  void syncContent() override {
    auto* w = static_cast<QComboBox*>(widget());
    QStringList shown;
    for (int i = 0; i < w->count(); ++i)
      shown.append(w->itemText(i));
    // The list is refilled only when it differs. clear also drops the current index, which is why
    // the index is set after this step.
    if (shown != combo_.Items()) {
      w->clear();
      w->addItems(combo_.Items());
    }
    w->setCurrentIndex(combo_.ItemIndex());
    // Must follow setCurrentIndex, which overwrites the edit text with the item's: text typed
    // freely that matches no item would be lost in the other order.
    if (w->isEditable() && w->currentText() != combo_.Text()) w->setEditText(combo_.Text());
  }

 private:
  TComboBox& combo_;
};

class CheckBoxView : public ControlView {
 public:
  CheckBoxView(FormView& form, TCheckBox& box, QWidget* parent)
      : ControlView(form, box, new QCheckBox(parent)), box_(box) {
    auto* w = static_cast<QCheckBox*>(widget());
    w->installEventFilter(new FocusInput(form, box, w));
    // Qt toggles the box before it emits clicked, and setChecked does not emit it. The model
    // decides on the new state, and sync then shows that state even where it differs from Qt's.
    QObject::connect(w, &QCheckBox::clicked, w, [this](bool checked) {
      if (!syncing()) box_.UserCheck(checked);
      sync();
    });
  }

 protected:
  void syncContent() override {
    auto* w = static_cast<QCheckBox*>(widget());
    w->setText(box_.Caption());
    w->setChecked(box_.Checked());
  }

 private:
  TCheckBox& box_;
};

class RadioButtonView : public ControlView {
 public:
  RadioButtonView(FormView& form, TRadioButton& button, QWidget* parent)
      : ControlView(form, button, new QRadioButton(parent)), button_(button) {
    auto* w = static_cast<QRadioButton*>(widget());
    w->setAutoExclusive(false);  // the model clears the other buttons of the parent
    w->installEventFilter(new FocusInput(form, button, w));
    // Without auto-exclusion Qt unchecks a checked button when it is clicked again; the sync after
    // UserClick restores the state the model holds.
    QObject::connect(w, &QRadioButton::clicked, w, [this] {
      if (!syncing()) button_.UserClick();
      sync();
    });
  }

 protected:
  void syncContent() override {
    auto* w = static_cast<QRadioButton*>(widget());
    w->setText(button_.Caption());
    w->setChecked(button_.Checked());
  }

 private:
  TRadioButton& button_;
};

class RadioGroupView : public ControlView {
 public:
  RadioGroupView(FormView& form, TRadioGroup& group, QWidget* parent)
      : ControlView(form, group, new QGroupBox(parent)), group_(group) {
    new QGridLayout(widget());
  }

 protected:
  void syncContent() override {
    auto* box = static_cast<QGroupBox*>(widget());
    box->setTitle(withoutAccelerator(group_.Caption()));
    // Buttons are recreated only when the captions change; other syncs just move the mark. Each
    // button is set explicitly because the buttons do not exclude one another.
    if (captions_ != group_.Items()) rebuild();
    for (int i = 0; i < buttons_.size(); ++i)
      buttons_[i]->setChecked(i == group_.ItemIndex());
  }

 private:
  void rebuild() {
    for (QRadioButton* b : buttons_)
      delete b;
    buttons_.clear();
    captions_ = group_.Items();
    auto* grid = static_cast<QGridLayout*>(widget()->layout());
    const int columns = qMax(1, group_.Columns);
    // Rounded up, so that the items fill one column downwards before the next: 5 items in 2
    // columns give (5 + 2 - 1) / 2 = 3 rows, and item 3 lands in row 0 of column 1. qMax keeps a
    // column count of 0 from dividing by zero.
    const int rows = (int(captions_.size()) + columns - 1) / columns;
    for (int i = 0; i < captions_.size(); ++i) {
      auto* button = new QRadioButton(withoutAccelerator(captions_[i]), widget());
      button->setAutoExclusive(false);
      button->installEventFilter(new FocusInput(form(), group_, button));
      QObject::connect(button, &QRadioButton::clicked, button, [this, i] {
        if (!syncing()) group_.UserSelect(i);
        sync();
      });
      grid->addWidget(button, i % qMax(1, rows), i / qMax(1, rows));
      buttons_.append(button);
    }
  }

  TRadioGroup& group_;
  QStringList captions_;
  QList<QRadioButton*> buttons_;
};

// A button with the focus: Space and Enter press it; Escape is the dialog's.
class ButtonKeys : public QObject {
 public:
  ButtonKeys(FormView& form, TButtonFlat& button, QObject* owner)
      : QObject(owner), form_(form), button_(button) {}
  bool eventFilter(QObject*, QEvent* event) override {
    if (event->type() != QEvent::KeyPress) return false;
    const auto& key = *static_cast<QKeyEvent*>(event);
    if (key.key() == Qt::Key_Escape) return form_.dialogKey(key.key());
    if (key.key() != Qt::Key_Return && key.key() != Qt::Key_Enter && key.key() != Qt::Key_Space)
      return false;
    if (key.modifiers() & (Qt::AltModifier | Qt::ControlModifier)) return false;
    QPointer<FormView> form(&form_);
    TButtonFlat* button = &button_;
    // The press runs from the event loop, after this key event has returned. With form_ as context
    // the timer is dropped if the view goes first, and the guarded pointer is tested again after
    // UserClick, whose handler may have destroyed the view.
    QTimer::singleShot(0, &form_, [form, button] {
      if (!form) return;
      button->UserClick();
      if (form) form->applyModelFocus();
    });
    // Consumed, so that QToolButton does not press itself a second time on Space.
    return true;
  }

 private:
  FormView& form_;
  TButtonFlat& button_;
};

class ButtonView : public ControlView {
 public:
  ButtonView(FormView& form, TButtonFlat& button, QWidget* parent)
      : ControlView(form, button, new QToolButton(parent)), button_(button) {
    auto* w = static_cast<QToolButton*>(widget());
    w->setAutoRaise(true);
    // Tab reaches a button (clicks leave the focus where it is); tool-bar commands are left out.
    w->setFocusPolicy(button.TabStop ? Qt::TabFocus : Qt::NoFocus);
    w->setIconSize(QSize(20, 20));
    // The button's own keys come before the form's (filters run last installed first).
    w->installEventFilter(new FocusInput(form, button, w));
    // Being asked first, it takes plain Enter as a press of this button. Ctrl+Enter it leaves
    // alone, so FocusInput passes that one to the dialog.
    w->installEventFilter(new ButtonKeys(form, button, w));
    QObject::connect(w, &QToolButton::clicked, w, [this] {
      if (!syncing()) button_.UserClick();
      sync();
    });
  }

 protected:
  void syncContent() override {
    auto* w = static_cast<QToolButton*>(widget());
    QString glyph = button_.Glyph();
    if (glyph.isEmpty() && dynamic_cast<TBtnPesquisa*>(&button_))
      glyph = QStringLiteral("pesquisa");
    if (glyph != shownGlyph_) {
      w->setIcon(glyph.isEmpty() ? QIcon() : modelIcon(glyph, 20));
      shownGlyph_ = glyph;
    }
    // With its accelerator: Alt and the marked letter press the button.
    const QString caption = button_.Caption();
    w->setText(caption);
    w->setToolButtonStyle(styleFor(glyph, caption));
    // Qt ignores setChecked on a button that is not checkable, so this comes first. A click
    // toggles a checkable button by itself; the sync after the click brings it back to Down.
    w->setCheckable(button_.NumGlyphs > 1 || button_.Down());
    w->setChecked(button_.Down());
  }

 private:
  static Qt::ToolButtonStyle styleFor(const QString& glyph, const QString& caption) {
    if (glyph.isEmpty()) return Qt::ToolButtonTextOnly;
    return caption.isEmpty() ? Qt::ToolButtonIconOnly : Qt::ToolButtonTextBesideIcon;
  }

  TButtonFlat& button_;
  // Not empty at the start, so the first sync also goes through setIcon for a button without a
  // glyph.
  QString shownGlyph_ = QStringLiteral("-");
};

class ImageView : public ControlView {
 public:
  ImageView(FormView& form, TImage& image, QWidget* parent)
      : ControlView(form, image, new QLabel(parent)), image_(image) {}

 protected:
  void syncContent() override {
    const int size = image_.Width() > 0 ? image_.Width() : 17;
    static_cast<QLabel*>(widget())->setPixmap(imagePixmap(image_, size));
  }

 private:
  TImage& image_;
};

class ContainerView : public ControlView {
 public:
  ContainerView(FormView& form, TWinControl& control, QWidget* widget)
      : ControlView(form, control, widget) {}
  QWidget* childArea() const override { return widget(); }

 protected:
  // clBtnFace counts as having no colour of its own: the container then stays unfilled and its
  // parent shows through. For other colours syncContent turns on autoFillBackground, without which
  // a plain child QWidget would not paint its palette.
  bool paintsBackground() const override { return control().Color() != clBtnFace; }
  void syncContent() override { widget()->setAutoFillBackground(paintsBackground()); }
};

class GroupBoxView : public ContainerView {
 public:
  GroupBoxView(FormView& form, TGroupBox& box, QWidget* parent)
      : ContainerView(form, box, new QGroupBox(parent)) {}

 protected:
  void syncContent() override {
    ContainerView::syncContent();
    static_cast<QGroupBox*>(widget())->setTitle(withoutAccelerator(control().Caption()));
  }
};

class TabSheetView : public ContainerView {
 public:
  TabSheetView(FormView& form, TTabSheet& page, QWidget* parent)
      : ContainerView(form, page, new QWidget(parent)), page_(page) {}

 protected:
  void syncContent() override {
    ContainerView::syncContent();
    // Caption, visibility and enabling of a tab belong to the QTabWidget, not to the page's
    // widget, so the page writes them there. While the page control has no widget, or this page is
    // not yet among its tabs, nothing is written and a later sync has to do it.
    auto* tabs = qobject_cast<QTabWidget*>(form().widgetOf(page_.PageControl()));
    if (!tabs) return;
    const int index = tabs->indexOf(form().pageHolder(&page_));
    if (index < 0) return;
    tabs->setTabText(index, withoutAccelerator(page_.Caption()));
    tabs->setTabVisible(index, page_.Visible() && page_.TabVisible());
    tabs->setTabEnabled(index, page_.Enabled());
  }

 private:
  TTabSheet& page_;
};

class PageControlView : public ControlView {
 public:
  PageControlView(FormView& form, TPageControl& pages, QWidget* parent)
      : ControlView(form, pages, new QTabWidget(parent)), pages_(pages) {
    auto* w = static_cast<QTabWidget*>(widget());
    // The tab bar is a separate widget that takes the focus itself, so a filter on the QTabWidget
    // alone would miss its keys and focus moves.
    w->tabBar()->installEventFilter(new FocusInput(form, pages, w->tabBar()));
    w->installEventFilter(new FocusInput(form, pages, w));
    QObject::connect(w, &QTabWidget::currentChanged, w, [this](int index) {
      // currentChanged also fires when the first page is added and when syncContent selects a
      // page; neither is the person's choice, so both are passed over.
      if (syncing() || this->form().building()) return;
      auto* tabs = static_cast<QTabWidget*>(widget());
      for (TTabSheet* page : pages_.Pages())
        if (this->form().pageHolder(page) == tabs->widget(index)) {
          pages_.UserSelectPage(page);
          break;
        }
      // Returns the widget to the model's active page if the model did not accept the one chosen.
      sync();
    });
  }

 protected:
  void syncContent() override {
    auto* w = static_cast<QTabWidget*>(widget());
    if (QWidget* active = form().pageHolder(pages_.ActivePage())) w->setCurrentWidget(active);
  }

 private:
  TPageControl& pages_;
};

class NavigatorView : public ControlView {
 public:
  NavigatorView(FormView& form, TDBNavigator& navigator, QWidget* parent)
      : ControlView(form, navigator, new QWidget(parent)), navigator_(navigator) {
    auto* row = new QHBoxLayout(widget());
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(1);
    static const char* const glyphs[] = {"primeiro", "anterior", "proximo", "ultimo",
                                         "incluir",  "excluir",  "alterar", "confirmar",
                                         "cancelar", "verificar"};
    // The button's enum value indexes glyphs here, and buttons_ and Hints in syncContent, so the
    // ten names must stay in the order of TNavigateBtn.
    for (int b = nbFirst; b <= nbRefresh; ++b) {
      auto* button = new QToolButton(widget());
      button->setAutoRaise(true);
      button->setFocusPolicy(Qt::NoFocus);
      button->setIcon(modelIcon(QString::fromLatin1(glyphs[b]), 16));
      button->setObjectName(QStringLiteral("%1_%2").arg(navigator.Name()).arg(b));
      QObject::connect(button, &QToolButton::clicked, button, [this, b] {
        if (!syncing()) navigator_.UserClick(TNavigateBtn(b));
      });
      row->addWidget(button);
      buttons_.append(button);
    }
  }

 protected:
  void syncContent() override {
    for (int b = 0; b < buttons_.size(); ++b) {
      buttons_[b]->setVisible(navigator_.VisibleButtons.contains(TNavigateBtn(b)));
      buttons_[b]->setEnabled(navigator_.ButtonEnabled(TNavigateBtn(b)));
      buttons_[b]->setToolTip(navigator_.Hints.value(b));
    }
  }

 private:
  TDBNavigator& navigator_;
  QList<QToolButton*> buttons_;
};

}  // namespace

// The first matching cast wins, so derived kinds stand before their bases. TMemo and TComboBox are
// also TCustomEdit: behind it they would become single-line edits. TTabSheet and TGroupBox are
// also TWinControl and would lose their tab handling or title. A new kind belongs above the most
// general type it derives from. The caller owns the returned view, while the widget is created as
// a child of parent.
std::unique_ptr<ControlView> createControlView(FormView& form, TControl& control, QWidget* parent) {
  if (auto* grid = dynamic_cast<TDBGrid*>(&control))
    return std::make_unique<GridControlView>(form, *grid, parent);
  if (auto* memo = dynamic_cast<TMemo*>(&control))
    return std::make_unique<MemoView>(form, *memo, parent);
  if (auto* combo = dynamic_cast<TComboBox*>(&control))
    return std::make_unique<ComboView>(form, *combo, parent);
  if (auto* edit = dynamic_cast<TCustomEdit*>(&control))
    return std::make_unique<EditView>(form, *edit, parent);
  if (auto* label = dynamic_cast<TLabel*>(&control))
    return std::make_unique<LabelView>(form, *label, parent);
  if (auto* box = dynamic_cast<TCheckBox*>(&control))
    return std::make_unique<CheckBoxView>(form, *box, parent);
  if (auto* radio = dynamic_cast<TRadioButton*>(&control))
    return std::make_unique<RadioButtonView>(form, *radio, parent);
  if (auto* group = dynamic_cast<TRadioGroup*>(&control))
    return std::make_unique<RadioGroupView>(form, *group, parent);
  if (auto* button = dynamic_cast<TButtonFlat*>(&control))
    return std::make_unique<ButtonView>(form, *button, parent);
  if (auto* image = dynamic_cast<TImage*>(&control))
    return std::make_unique<ImageView>(form, *image, parent);
  if (auto* navigator = dynamic_cast<TDBNavigator*>(&control))
    return std::make_unique<NavigatorView>(form, *navigator, parent);
  if (auto* pages = dynamic_cast<TPageControl*>(&control))
    return std::make_unique<PageControlView>(form, *pages, parent);
  if (auto* page = dynamic_cast<TTabSheet*>(&control))
    return std::make_unique<TabSheetView>(form, *page, parent);
  if (auto* box = dynamic_cast<TGroupBox*>(&control))
    return std::make_unique<GroupBoxView>(form, *box, parent);
  if (auto* container = dynamic_cast<TWinControl*>(&control)) {
    auto* frame = new QFrame(parent);
    return std::make_unique<ContainerView>(form, *container, frame);
  }
  // A kind this view does not know yet: shown as its caption, so nothing disappears.
  return std::make_unique<ControlView>(form, control, new QLabel(control.Caption(), parent));
}

}  // namespace rqm::shell
