// The tool-bar and navigator pictures come from the SVG files of shell/icons.
#include <gtest/gtest.h>

#include <QDir>
#include <QImage>
#include <QSet>

#include "shell/ModelStyle.h"
#include "tests/shell/ShellTestSupport.h"

namespace rqm::shell {
namespace {

int opaquePixels(const QImage& image) {
  int count = 0;
  for (int y = 0; y < image.height(); ++y)
    for (int x = 0; x < image.width(); ++x)
      count += qAlpha(image.pixel(x, y)) > 128;
  return count;
}

TEST(IconTest, EveryGlyphTheModelNamesHasItsOwnPicture) {
  rqm::test::qtApplication();
  const QImage neutral = modelPixmap("no-such-glyph", 20).toImage();
  // The names of the base form's tool bar, the search buttons and the navigator, and the other
  // spellings the model uses for some.
  const struct {
    const char* name;
    const char* file;
  } glyphs[] = {
      {"incluir", "incluir"},     {"alterar", "alterar"},     {"excluir", "excluir"},
      {"confirmar", "confirmar"}, {"Confirma", "confirmar"},  {"cancelar", "cancelar"},
      {"cancela", "cancelar"},    {"carregar", "carregar"},   {"salvar", "salvar"},
      {"filtro", "filtro"},       {"filtrar", "filtro"},      {"verificar", "verificar"},
      {"email", "email"},         {"imprimir", "imprimir"},   {"ajuda", "ajuda"},
      {"fechar", "fechar"},       {"pesquisar", "pesquisar"}, {"pesquisa", "pesquisar"},
      {"primeiro", "primeiro"},   {"anterior", "anterior"},   {"proximo", "proximo"},
      {"ultimo", "ultimo"},
  };
  QSet<QString> files;
  QHash<QString, QImage> byFile;
  for (const auto& g : glyphs) {
    SCOPED_TRACE(g.name);
    const QImage image = modelPixmap(g.name, 20).toImage();
    EXPECT_EQ(image.size(), QSize(20, 20));
    EXPECT_NE(image, neutral);
    EXPECT_GT(opaquePixels(image), 20);
    files.insert(g.file);
    if (byFile.contains(g.file))
      EXPECT_EQ(image, byFile[g.file]) << "the same picture under both names";
    else
      byFile.insert(g.file, image);
    // Sharp on a screen of twice the density too.
    const QIcon icon = modelIcon(g.name, 20);
    EXPECT_EQ(icon.pixmap(QSize(20, 20), 2.0).size(), QSize(40, 40));
  }
  // Each file a picture of its own, and none in the resource that no name reaches.
  const QList<QImage> distinct = byFile.values();
  for (qsizetype i = 0; i < distinct.size(); ++i)
    for (qsizetype j = i + 1; j < distinct.size(); ++j)
      EXPECT_NE(distinct[i], distinct[j]);
  QSet<QString> inResource;
  for (const QString& file : QDir(":/rqm/icons").entryList({"*.svg"}))
    inResource.insert(file.chopped(4));
  EXPECT_EQ(inResource, files);
}

}  // namespace
}  // namespace rqm::shell
