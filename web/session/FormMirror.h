// The forms the page shows and what it was last told of each: the first picture holds
// everything, later changes only what differs from what the page already has.
#pragma once

#include <QHash>
#include <QJsonObject>
#include <QList>
#include <QString>

#include "web/session/ModelPicture.h"

class TForm;
class TControl;

namespace rqm::web {

class FormMirror {
 public:
  void show(TForm& form, bool modal);
  void hide(TForm& form);
  bool shows(const TForm& form) const;
  bool modal(const TForm& form) const;
  // The shown form that takes a person's operations now: the last modal one, else any.
  TForm* modalTop() const;
  QList<TForm*> forms() const;
  TForm* find(const QString& name) const;
  GridViewport& viewport(const TForm& form, const QString& grid);

  // Everything, as for a page that has nothing yet.
  QJsonObject picture();
  // What changed since the last picture or changes; empty when nothing did.
  QJsonObject changes();

 private:
  struct Shown {
    TForm* form;
    bool modal;
    QJsonObject sent;  // "caption", "focus", "controls" {name: state}, "menus" {name: state}
    QHash<QString, GridViewport> viewports;
  };
  QJsonObject stateOf(Shown& shown);
  Shown* entry(const TForm& form);
  const Shown* entry(const TForm& form) const;

  QList<Shown> shown_;
  QList<QString> hidden_;  // forms closed since the last changes
};

}  // namespace rqm::web
