// The scripted double of the user-interface port for tests: it records everything shown and
// answers from a queue of scripted steps, in order.
//
// Messages, searches, picks, option-set names and modal showings each need a step; anything
// shown without a matching next step is a script failure. Showing a form without modality,
// closing one, the busy animation and the cursor need no step: they are only recorded.
// showMessage with mtError or mtInformation and only OK counts as showError or showInformation;
// any other message needs an answer step (answer, answerYes, answerNo).
// A modal showing is answered by a step that drives the form as a person would (User* calls)
// and closes it; only then does ShowModal return.
//
// A script failure is reported through `onFailure`: by default it throws rqm::ScriptFailure
// (a std::logic_error, so the test fails with the text). Tests using GoogleTest may set it to
// ADD_FAILURE; the double then answers as a person who declines (No, no pick, cancel) and goes
// on. verifyDone() reports the steps never reached.
#pragma once

#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>
#include <deque>
#include <functional>
#include <stdexcept>

#include "host/services/UserInterface.h"

namespace rqm {

class ScriptFailure : public std::logic_error {
 public:
  explicit ScriptFailure(const QString& text) : std::logic_error(text.toStdString()) {}
};

class ScriptedUserInterface : public UserInterface {
 public:
  enum class Kind {
    Error,
    Information,
    Message,
    Search,
    ListPick,
    NameOptionSet,
    ChooseOptionSet,
    ShowForm,
    ShowModal,
    CloseForm,
    BusyOn,
    BusyOff,
    Cursor
  };
  struct Shown {
    Kind kind;
    QString text;  // the message, the search title, the form's name, the set name chosen...
  };

  ScriptedUserInterface();
  ~ScriptedUserInterface() override;

  // Script, consumed in order.
  ScriptedUserInterface& expectError(const QString& text);
  ScriptedUserInterface& expectInformation(const QString& text);
  ScriptedUserInterface& answer(const QString& text, int modalResult);
  ScriptedUserInterface& answerYes(const QString& text) { return answer(text, mrYes); }
  ScriptedUserInterface& answerNo(const QString& text) { return answer(text, mrNo); }
  ScriptedUserInterface& pickRow(const QString& title, int row);
  ScriptedUserInterface& pickRow(const QString& title,
                                 std::function<std::optional<int>(const SearchRequest&)> choose);
  ScriptedUserInterface& pickNothing(const QString& title);
  ScriptedUserInterface& pickKeys(const QString& title, const QStringList& keys);
  ScriptedUserInterface& cancelListPick(const QString& title);
  ScriptedUserInterface& nameOptionSetAs(const QString& name);
  ScriptedUserInterface& cancelNamingOptionSet();
  ScriptedUserInterface& chooseOptionSetNamed(const QString& name);
  ScriptedUserInterface& cancelChoosingOptionSet();
  ScriptedUserInterface& driveModal(const QString& formName, std::function<void(TForm&)> drive);
  // A standing answer, not a step: every modal showing of `formName` that no scripted step
  // answers is driven by `drive`, however often it comes, and it need not come at all. For a
  // dialog on the way that a test does not look at.
  ScriptedUserInterface& whenShownModal(const QString& formName, std::function<void(TForm&)> drive);

  // Record of everything shown, in order.
  const QList<Shown>& shown() const { return shown_; }
  QStringList shownTexts(Kind kind) const;
  const SearchRequest& lastSearch() const { return lastSearch_; }
  const ListPickRequest& lastListPick() const { return lastListPick_; }
  bool busyShown() const { return busy_; }
  TCursor cursor() const { return cursor_; }
  int pendingSteps() const { return int(steps_.size()); }
  QStringList failures() const { return failures_; }
  void clearRecord() { shown_.clear(); }
  // Reports every scripted step that was never reached.
  void verifyDone();

  std::function<void(const QString&)> onFailure;

  // The port.
  void showError(const QString& text) override;
  void showInformation(const QString& text) override;
  int showMessage(const QString& text, TMsgDlgType type, TMsgDlgButtons buttons) override;
  std::optional<int> pesquisar(const SearchRequest& request) override;
  std::optional<QStringList> pesquisaLista(const ListPickRequest& request) override;
  std::optional<QString> nameOptionSet(const QString& screenCode,
                                       const QStringList& existingNames) override;
  std::optional<QString> chooseOptionSet(const QString& screenCode,
                                         const QStringList& names) override;
  void showForm(TForm& form) override;
  void showModal(TForm& form) override;
  void closeForm(TForm& form) override;
  void showBusy(int kind) override;
  void hideBusy() override;
  void setCursor(TCursor cursor) override;

 private:
  struct Step {
    Kind kind = Kind::Error;
    QString text;
    int result = mrNone;
    std::optional<int> row;
    std::function<std::optional<int>(const SearchRequest&)> choose;
    std::optional<QStringList> keys;
    std::optional<QString> name;
    std::function<void(TForm&)> drive;
  };
  static Step makeStep(Kind kind, const QString& text);
  // The next step when it is of `kind` for `text`; otherwise reports a failure.
  std::optional<Step> take(Kind kind, const QString& text);
  void fail(const QString& text);

  std::deque<Step> steps_;
  QHash<QString, std::function<void(TForm&)>> standingModals_;
  QList<Shown> shown_;
  QStringList failures_;
  SearchRequest lastSearch_;
  ListPickRequest lastListPick_;
  bool busy_ = false;
  TCursor cursor_ = TCursor::crDefault;
};

QString kindName(ScriptedUserInterface::Kind kind);

}  // namespace rqm
