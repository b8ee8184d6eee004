// Whether the fonts this process finds draw every character of the memo's text: lays
// out each line of Memo1's text, read from the form resource given, in the form's font
// as the memo draws it, and counts the glyphs no font had (Qt draws those as boxes).
//
//   MemoGlyphs FORM.dfm
//
// Prints one line per text line: the missing glyphs and the fonts used. Exits with 0
// when every glyph is a real one, 1 when some are missing, 2 when it cannot check.
// Run it with FONTCONFIG_FILE naming a configuration to check that set of fonts.
#include <QFont>
#include <QGlyphRun>
#include <QGuiApplication>
#include <QRawFont>
#include <QStringList>
#include <QTextLayout>
#include <cstdio>
#include <fstream>
#include <set>
#include <sstream>
#include <string>

#include "DfmParser.h"

namespace {

const Vcl::TDfmProperty* Property(const Vcl::TDfmObject& object, const std::string& name) {
  for (const Vcl::TDfmProperty& property : object.Properties)
    if (property.Name == name) return &property;
  return nullptr;
}

const Vcl::TDfmObject* Find(const Vcl::TDfmObject& object, const std::string& name) {
  if (object.Name == name) return &object;
  for (const Vcl::TDfmObject& child : object.Children)
    if (const Vcl::TDfmObject* found = Find(child, name)) return found;
  return nullptr;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: MemoGlyphs FORM.dfm\n");
    return 2;
  }
  // The layout needs fonts, not a screen.
  qputenv("QT_QPA_PLATFORM", "offscreen");
  QGuiApplication application(argc, argv);

  std::ifstream file(argv[1], std::ios::binary);
  std::stringstream text;
  text << file.rdbuf();
  const Vcl::TDfmObject form = Vcl::ParseDfm(text.str(), "TFORM3");
  const Vcl::TDfmObject* memo = Find(form, "Memo1");
  const Vcl::TDfmProperty* lines = memo ? Property(*memo, "Lines.Strings") : nullptr;
  const Vcl::TDfmProperty* fontName = Property(form, "Font.Name");
  const Vcl::TDfmProperty* fontHeight = Property(form, "Font.Height");
  if (!lines || !fontName || !fontHeight) {
    std::fprintf(stderr, "%s: no Memo1 with lines, or no form font\n", argv[1]);
    return 2;
  }

  QFont font(QString::fromStdString(fontName->Value.Text));
  font.setPixelSize(static_cast<int>(std::abs(fontHeight->Value.Integer)));
  int missingInAll = 0;
  for (const Vcl::TDfmValue& line : lines->Value.Elements) {
    const QString string = QString::fromStdString(line.Text);
    if (string.isEmpty()) continue;
    QTextLayout layout(string, font);
    layout.beginLayout();
    layout.createLine();
    layout.endLayout();
    int missing = 0;
    std::set<QString> families;
    for (const QGlyphRun& run : layout.glyphRuns()) {
      families.insert(run.rawFont().familyName());
      for (const quint32 glyph : run.glyphIndexes()) missing += glyph == 0 ? 1 : 0;
    }
    missingInAll += missing;
    QStringList names(families.begin(), families.end());
    std::printf("%d missing  [%s]  %s\n", missing, qPrintable(names.join(", ")), line.Text.c_str());
  }
  return missingInAll == 0 ? 0 : 1;
}
