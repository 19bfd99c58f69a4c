/*
 * Plays the person at the screen: builder methods queue steps, and the port calls of the code
 * under test consume them through take, which compares kind and text with the front step. What the
 * port is asked to show goes into shown_, and a mismatch goes through fail, which stores the text
 * and hands it to onFailure. With the default handler fail throws, so the declining answers
 * written after it matter when a test has installed a handler that returns. Steps must be queued
 * before the call that needs them, and verifyDone belongs at the end, when leftovers can be told.
 */
#include "host/services/ScriptedUserInterface.h"

#include "host/forms/TForm.h"

namespace rqm {

QString kindName(ScriptedUserInterface::Kind kind) {
  using K = ScriptedUserInterface::Kind;
  switch (kind) {
    case K::Error:
      return QStringLiteral("error");
    case K::Information:
      return QStringLiteral("information");
    case K::Message:
      return QStringLiteral("question");
    case K::Search:
      return QStringLiteral("search");
    case K::ListPick:
      return QStringLiteral("list pick");
    case K::NameOptionSet:
      return QStringLiteral("option-set name");
    case K::ChooseOptionSet:
      return QStringLiteral("option-set choice");
    case K::ShowForm:
      return QStringLiteral("show form");
    case K::ShowModal:
      return QStringLiteral("modal form");
    case K::CloseForm:
      return QStringLiteral("close form");
    case K::BusyOn:
      return QStringLiteral("busy on");
    case K::BusyOff:
      return QStringLiteral("busy off");
    case K::Cursor:
      return QStringLiteral("cursor");
  }
  return {};
}

// Fills in just what take compares. The answer fields keep their defaults, and the declining
// builders rely on that: an unset row, keys or name means that the person picks nothing or
// cancels.
ScriptedUserInterface::Step ScriptedUserInterface::makeStep(Kind kind, const QString& text) {
  Step step;
  step.kind = kind;
  step.text = text;
  return step;
}

ScriptedUserInterface::ScriptedUserInterface() {
  // A failure leaves the port call as an exception, so code under test that catches std::exception
  // can swallow it; failures() still holds the text then.
  onFailure = [](const QString& text) { throw ScriptFailure(text); };
}

ScriptedUserInterface::~ScriptedUserInterface() = default;

void ScriptedUserInterface::fail(const QString& text) {
  // Recorded before the handler runs, because a throwing handler would otherwise leave failures()
  // without the text. With an empty handler this record is the sole report.
  failures_.append(text);
  if (onFailure) onFailure(text);
}

std::optional<ScriptedUserInterface::Step> ScriptedUserInterface::take(Kind kind,
                                                                       const QString& text) {
  if (steps_.empty()) {
    fail(QStringLiteral("Unexpected %1: \"%2\" (no step scripted)").arg(kindName(kind), text));
    return std::nullopt;
  }
  const Step& next = steps_.front();
  if (next.kind != kind || next.text != text) {
    // The message is built while next still refers to a live element, since pop_front destroys it.
    const QString message = QStringLiteral("Unexpected %1: \"%2\"; the script expected %3: \"%4\"")
                                .arg(kindName(kind), text, kindName(next.kind), next.text);
    // The wrong step is used up before fail can throw, so the script moves on by one. With steps A
    // and B queued and B shown first, A is dropped, the showing of B is reported, and step B stays
    // queued for the following call.
    steps_.pop_front();
    fail(message);
    return std::nullopt;
  }
  Step step = next;
  steps_.pop_front();
  return step;
}

ScriptedUserInterface& ScriptedUserInterface::whenShownModal(const QString& formName,
                                                             std::function<void(TForm&)> drive) {
  standingModals_.insert(formName, std::move(drive));
  return *this;
}

void ScriptedUserInterface::verifyDone() {
  // Each step leaves the queue before it is reported, so the loop ends when fail returns. With the
  // throwing handler one call reports one step and leaves the rest queued.
  while (!steps_.empty()) {
    const Step step = steps_.front();
    steps_.pop_front();
    fail(QStringLiteral("Scripted %1 \"%2\" was never shown").arg(kindName(step.kind), step.text));
  }
}

QStringList ScriptedUserInterface::shownTexts(Kind kind) const {
  QStringList texts;
  for (const Shown& s : shown_)
    if (s.kind == kind) texts.append(s.text);
  return texts;
}

// Script

ScriptedUserInterface& ScriptedUserInterface::expectError(const QString& text) {
  steps_.push_back(makeStep(Kind::Error, text));
  return *this;
}

ScriptedUserInterface& ScriptedUserInterface::expectInformation(const QString& text) {
  steps_.push_back(makeStep(Kind::Information, text));
  return *this;
}

ScriptedUserInterface& ScriptedUserInterface::answer(const QString& text, int modalResult) {
  Step step = makeStep(Kind::Message, text);
  step.result = modalResult;
  steps_.push_back(step);
  return *this;
}

ScriptedUserInterface& ScriptedUserInterface::pickRow(const QString& title, int row) {
  Step step = makeStep(Kind::Search, title);
  step.row = row;
  steps_.push_back(step);
  return *this;
}

ScriptedUserInterface& ScriptedUserInterface::pickRow(
    const QString& title, std::function<std::optional<int>(const SearchRequest&)> choose) {
  Step step = makeStep(Kind::Search, title);
  // In pesquisar choose wins over row. It receives the request, so a test can find its row by
  // content instead of by position.
  step.choose = std::move(choose);
  steps_.push_back(step);
  return *this;
}

ScriptedUserInterface& ScriptedUserInterface::pickNothing(const QString& title) {
  steps_.push_back(makeStep(Kind::Search, title));
  return *this;
}

ScriptedUserInterface& ScriptedUserInterface::pickKeys(const QString& title,
                                                       const QStringList& keys) {
  Step step = makeStep(Kind::ListPick, title);
  // An empty list still counts as set: pesquisaLista returns it as a confirmed pick of nothing,
  // whereas cancelListPick leaves keys unset and yields no value.
  step.keys = keys;
  steps_.push_back(step);
  return *this;
}

ScriptedUserInterface& ScriptedUserInterface::cancelListPick(const QString& title) {
  steps_.push_back(makeStep(Kind::ListPick, title));
  return *this;
}

ScriptedUserInterface& ScriptedUserInterface::nameOptionSetAs(const QString& name) {
  Step step = makeStep(Kind::NameOptionSet, QString());
  step.name = name;
  steps_.push_back(step);
  return *this;
}

ScriptedUserInterface& ScriptedUserInterface::cancelNamingOptionSet() {
  steps_.push_back(makeStep(Kind::NameOptionSet, QString()));
  return *this;
}

ScriptedUserInterface& ScriptedUserInterface::chooseOptionSetNamed(const QString& name) {
  Step step = makeStep(Kind::ChooseOptionSet, QString());
  step.name = name;
  steps_.push_back(step);
  return *this;
}

ScriptedUserInterface& ScriptedUserInterface::cancelChoosingOptionSet() {
  steps_.push_back(makeStep(Kind::ChooseOptionSet, QString()));
  return *this;
}

ScriptedUserInterface& ScriptedUserInterface::driveModal(const QString& formName,
                                                         std::function<void(TForm&)> drive) {
  Step step = makeStep(Kind::ShowModal, formName);
  step.drive = std::move(drive);
  steps_.push_back(step);
  return *this;
}

// Port

void ScriptedUserInterface::showError(const QString& text) {
  shown_.append(Shown{Kind::Error, text});
  take(Kind::Error, text);
}

void ScriptedUserInterface::showInformation(const QString& text) {
  shown_.append(Shown{Kind::Information, text});
  take(Kind::Information, text);
}

int ScriptedUserInterface::showMessage(const QString& text, TMsgDlgType type,
                                       TMsgDlgButtons buttons) {
  // The buttons must equal a lone OK exactly: an error box that also offers Cancel goes on below
  // as a question and needs an answer step.
  if (type == mtError && buttons == TMsgDlgButtons(mbOK)) {
    showError(text);
    return mrOk;
  }
  if (type == mtInformation && buttons == TMsgDlgButtons(mbOK)) {
    showInformation(text);
    return mrOk;
  }
  shown_.append(Shown{Kind::Message, text});
  const std::optional<Step> step = take(Kind::Message, text);
  // Reached when the failure handler returned: No where the box offers it, otherwise Cancel.
  if (!step) return buttons.testFlag(mbNo) ? mrNo : mrCancel;
  return step->result;
}

std::optional<int> ScriptedUserInterface::pesquisar(const SearchRequest& request) {
  shown_.append(Shown{Kind::Search, request.title});
  lastSearch_ = request;
  const std::optional<Step> step = take(Kind::Search, request.title);
  if (!step) return std::nullopt;
  std::optional<int> row = step->choose ? step->choose(request) : step->row;
  // Rows count from 0: of 3 rows, 0 to 2 pass and 3 fails, whether the number was fixed or came
  // from choose.
  if (row && (*row < 0 || *row >= request.rows.size())) {
    fail(QStringLiteral("Search \"%1\" has no row %2 (%3 rows)")
             .arg(request.title)
             .arg(*row)
             .arg(request.rows.size()));
    return std::nullopt;
  }
  return row;
}

std::optional<QStringList> ScriptedUserInterface::pesquisaLista(const ListPickRequest& request) {
  shown_.append(Shown{Kind::ListPick, request.title});
  lastListPick_ = request;
  const std::optional<Step> step = take(Kind::ListPick, request.title);
  if (!step || !step->keys) return std::nullopt;
  for (const QString& key : *step->keys)
    if (!request.keys.contains(key)) {
      fail(
          QStringLiteral("List pick \"%1\" offers no row with key \"%2\"").arg(request.title, key));
      return std::nullopt;
    }
  return step->keys;
}

std::optional<QString> ScriptedUserInterface::nameOptionSet(const QString& screenCode,
                                                            const QStringList&) {
  const std::optional<Step> step = take(Kind::NameOptionSet, QString());
  // Recorded after take, unlike messages and searches, because the text is the name held by the
  // step. A failure that throws therefore leaves no entry here.
  shown_.append(Shown{Kind::NameOptionSet, step && step->name ? *step->name : QString()});
  return step ? step->name : std::nullopt;
}

std::optional<QString> ScriptedUserInterface::chooseOptionSet(const QString& screenCode,
                                                              const QStringList& names) {
  const std::optional<Step> step = take(Kind::ChooseOptionSet, QString());
  shown_.append(Shown{Kind::ChooseOptionSet, step && step->name ? *step->name : QString()});
  if (!step || !step->name) return std::nullopt;
  if (!names.contains(*step->name)) {
    fail(
        QStringLiteral("Option set \"%1\" is not offered (%2)").arg(*step->name, names.join(", ")));
    return std::nullopt;
  }
  return step->name;
}

void ScriptedUserInterface::showForm(TForm& form) {
  shown_.append(Shown{Kind::ShowForm, form.Name()});
}

void ScriptedUserInterface::showModal(TForm& form) {
  shown_.append(Shown{Kind::ShowModal, form.Name()});
  // The front step is looked at without being consumed. A step for this form goes before the
  // standing answer, and any other front step stays queued while the standing answer runs.
  const bool stepAnswers = !steps_.empty() && steps_.front().kind == Kind::ShowModal &&
                           steps_.front().text == form.Name();
  if (!stepAnswers && standingModals_.contains(form.Name())) {
    standingModals_.value(form.Name())(form);
    if (form.Visible()) form.Close();
    if (form.Visible()) form.Hide();
    return;
  }
  const std::optional<Step> step = take(Kind::ShowModal, form.Name());
  if (step && step->drive) step->drive(form);
  if (form.Visible()) {
    // Reported before the form is closed, so a throwing handler leaves it visible. Without a step
    // take has already reported the showing, and no second failure is added.
    if (step) fail(QStringLiteral("Modal form %1 was left open by its step").arg(form.Name()));
    form.Close();
    if (form.Visible()) form.Hide();
  }
}

void ScriptedUserInterface::closeForm(TForm& form) {
  shown_.append(Shown{Kind::CloseForm, form.Name()});
}

void ScriptedUserInterface::showBusy(int kind) {
  busy_ = true;
  shown_.append(Shown{Kind::BusyOn, QString::number(kind)});
}

void ScriptedUserInterface::hideBusy() {
  busy_ = false;
  shown_.append(Shown{Kind::BusyOff, QString()});
}

void ScriptedUserInterface::setCursor(TCursor cursor) {
  cursor_ = cursor;
  // The record knows two words, so any cursor but the hour-glass reads as "default"; cursor()
  // gives the exact value.
  shown_.append(Shown{Kind::Cursor, cursor == TCursor::crHourGlass ? QStringLiteral("hourglass")
                                                                   : QStringLiteral("default")});
}

}  // namespace rqm
