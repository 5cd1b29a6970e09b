// The layout reader and the published property tables of the platform's classes.
#include "platform/ui/layout.h"

#include <cctype>
#include <map>
#include <memory>
#include <stdexcept>
#include <utility>

#include "platform/core/errors.h"
#include "platform/ui/forms.h"
#include "platform/core/resources.h"
#include "platform/ui/stdctrls.h"

namespace plat {

namespace {

// A value that does not fit its property; the reader adds where it stands.
class EValueError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// The map lives inside the function, so it is built at the first call and a registration made
// during static initialization finds it ready. std::less<> lets FindClass search with a
// string_view without building a string.
std::map<std::string, TClassInfo, std::less<>>& Registry() {
  static std::map<std::string, TClassInfo, std::less<>> registry;
  return registry;
}

// The line number travels with the property because values are applied after the whole text is
// parsed, when the parser's FLine stands on the last object or property read.
struct TStoredProp {
  std::string Name;
  TPropValue Value;
  int Line = 0;
};

// One header line and the properties below it, as text only: no class is looked up and no value
// checked against its property yet. Parent stays empty when the header has no "in" part.
struct TStoredObject {
  std::string Name, Class, Parent;
  int Line = 0;
  std::vector<TStoredProp> Props;
};

// The cast matters: the ctype functions are undefined for negative values, which a plain char
// holds for accented letters on many platforms.
bool IsIdentStart(char c) { return std::isalpha(static_cast<unsigned char>(c)) || c == '_'; }
// A dot is accepted after the first character, so "Font.Name" is read as one name and matches the
// table entry spelled the same way.
bool IsIdentChar(char c) { return std::isalnum(static_cast<unsigned char>(c)) || c == '_' || c == '.'; }

// Holds views, not copies, of the layout's name and text, so both must outlive the parser. The
// objects it returns own their strings and may be kept longer.
class TParser {
 public:
  TParser(std::string_view name, std::string_view text) : FName(name), FText(text) {}

  // Works line by line: an unindented line opens an object, an indented one adds a property to the
  // object opened last. So "P : TPanel" followed by "  Left = 8" gives one object with one
  // property. Any error throws, and no partial list comes back.
  std::vector<TStoredObject> Parse() {
    std::vector<TStoredObject> objects;
    size_t pos = 0;
    int line = 0;
    // The test is <= so that an empty text or one ending in a newline still gets a last, empty
    // pass: for "a\n" the second pass starts at 2, the size, sees a blank line and breaks.
    while (pos <= FText.size()) {
      size_t end = FText.find('\n', pos);
      if (end == std::string_view::npos) end = FText.size();
      std::string_view raw = FText.substr(pos, end - pos);
      ++line;
      pos = end + 1;
      if (!raw.empty() && raw.back() == '\r') raw.remove_suffix(1);
      std::string_view s = Trim(raw);
      // Tested on the trimmed line, so an indented # is a comment as well. Blank and comment lines
      // still count in the line number.
      if (s.empty() || s[0] == '#') {
        if (end == FText.size()) break;
        continue;
      }
      // Set before anything is parsed on this line, as Fail takes its position from here.
      FLine = line;
      // Indentation is read from raw because s has already lost it. raw cannot be empty here,
      // since its trimmed form is not.
      bool indented = raw[0] == ' ' || raw[0] == '\t';
      if (!indented) {
        objects.push_back(ParseHeader(s));
        objects.back().Line = line;
      } else {
        if (objects.empty()) Fail("une propriété avant tout objet");
        objects.back().Props.push_back(ParseProp(s));
      }
      if (end == FText.size()) break;
    }
    return objects;
  }

  [[noreturn]] void Fail(const std::string& what) const { FailAt(FName, FLine, what); }
  // Static, so that ApplyProps and ReadLayoutText can report with the line stored in an object or
  // property once parsing is over.
  [[noreturn]] static void FailAt(std::string_view name, int line, const std::string& what) {
    throw ELayoutError("disposition \"" + std::string(name) + "\", ligne " + std::to_string(line) + " : " + what);
  }

 private:
  static std::string_view Trim(std::string_view s) {
    while (!s.empty() && std::isspace(static_cast<unsigned char>(s.front()))) s.remove_prefix(1);
    while (!s.empty() && std::isspace(static_cast<unsigned char>(s.back()))) s.remove_suffix(1);
    return s;
  }

  // Takes the name off the front of s and leaves s just after it, untrimmed, so a caller trims
  // before it looks at the next character. Throws when no name starts there, so the result is
  // never empty.
  std::string ReadIdent(std::string_view& s) {
    s = Trim(s);
    if (s.empty() || !IsIdentStart(s[0])) Fail("un nom est attendu");
    size_t n = 1;
    while (n < s.size() && IsIdentChar(s[n])) ++n;
    std::string id(s.substr(0, n));
    s.remove_prefix(n);
    return id;
  }

  // Accepts "Name : Class" or "Name : Class in Parent", with nothing after it.
  TStoredObject ParseHeader(std::string_view s) {
    TStoredObject o;
    o.Name = ReadIdent(s);
    s = Trim(s);
    if (s.empty() || s[0] != ':') Fail("\":\" et un nom de classe sont attendus après \"" + o.Name + "\"");
    s.remove_prefix(1);
    o.Class = ReadIdent(s);
    s = Trim(s);
    if (!s.empty()) {
      // The blank after "in" is required, so that a word merely beginning with these letters, such
      // as "inside", is refused instead of being split into "in" and a parent "side".
      if (s.substr(0, 3) != "in " && s.substr(0, 3) != "in\t") Fail("\"in\" et un parent sont attendus");
      s.remove_prefix(3);
      o.Parent = ReadIdent(s);
      if (!Trim(s).empty()) Fail("texte en trop après le nom du parent");
    }
    return o;
  }

  // The first character of the value decides its kind: a quote, a bracket, @, a digit, - or $, and
  // otherwise a bare name. Whether that kind suits the property is decided later, by the As
  // functions its setter calls.
  TStoredProp ParseProp(std::string_view s) {
    TStoredProp p;
    p.Line = FLine;
    p.Name = ReadIdent(s);
    s = Trim(s);
    if (s.empty() || s[0] != '=') Fail("\"=\" est attendu après \"" + p.Name + "\"");
    s.remove_prefix(1);
    s = Trim(s);
    if (s.empty()) Fail("une valeur est attendue pour \"" + p.Name + "\"");
    TPropValue& v = p.Value;
    if (s[0] == '"') {
      v.Kind = TPropValue::KStr;
      size_t i = 1;
      for (; i < s.size() && s[i] != '"'; ++i) {
        if (s[i] == '\\' && i + 1 < s.size()) {
          char e = s[++i];
          v.Text += e == 'n' ? '\n' : e == 't' ? '\t' : e;
        } else {
          v.Text += s[i];
        }
      }
      if (i >= s.size()) Fail("une chaîne n'est pas fermée");
      if (!Trim(s.substr(i + 1)).empty()) Fail("texte en trop après une chaîne");
    } else if (s[0] == '[') {
      v.Kind = TPropValue::KSet;
      size_t close = s.find(']');
      if (close == std::string_view::npos || !Trim(s.substr(close + 1)).empty()) Fail("un ensemble n'est pas fermé");
      std::string_view inner = s.substr(1, close - 1);
      // "[]" never enters the loop and gives an empty set. Each turn takes one name and the comma
      // after it, so "[fsBold, fsItalic]" takes two turns; a comma before the closing bracket is
      // accepted too.
      while (!Trim(inner).empty()) {
        v.Items.push_back(ReadIdent(inner));
        inner = Trim(inner);
        if (!inner.empty()) {
          if (inner[0] != ',') Fail("\",\" est attendue dans un ensemble");
          inner.remove_prefix(1);
        }
      }
    } else if (s[0] == '@') {
      v.Kind = TPropValue::KResource;
      // The whole rest of the line is the resource name, inner blanks included.
      v.Text = std::string(Trim(s.substr(1)));
      if (v.Text.empty()) Fail("un nom de ressource est attendu après \"@\"");
    } else if (s[0] == '-' || s[0] == '$' || std::isdigit(static_cast<unsigned char>(s[0]))) {
      v.Kind = TPropValue::KInt;
      std::string t(s);
      // The sign comes before the base mark: "-$10" loses its minus, then its $, is read in base
      // 16 as 16 and ends as -16.
      bool neg = t[0] == '-';
      std::string digits = neg ? t.substr(1) : t;
      int base = 10;
      if (!digits.empty() && digits[0] == '$') {
        base = 16;
        digits = digits.substr(1);
      }
      if (digits.empty() || digits.size() > 16) Fail("nombre incorrect \"" + t + "\"");
      // Every character is checked first because stoll stops quietly at the first one it cannot
      // use: "12ab" would otherwise be read as 12.
      for (char c : digits)
        if (!(base == 16 ? std::isxdigit(static_cast<unsigned char>(c)) : std::isdigit(static_cast<unsigned char>(c))))
          Fail("nombre incorrect \"" + t + "\"");
      v.Int = std::stoll(digits, nullptr, base);
      if (neg) v.Int = -v.Int;
    } else {
      // A bare word may be a boolean, a colour, an enum value, a cursor or a method of the form;
      // only the property's setter knows which.
      v.Kind = TPropValue::KIdent;
      std::string_view rest = s;
      v.Text = ReadIdent(rest);
      if (!Trim(rest).empty()) Fail("texte en trop après \"" + v.Text + "\"");
    }
    return p;
  }

  std::string_view FName, FText;
  int FLine = 0;
};

// The comparison is exact, case included, and the first match wins. The pointer returned is into
// cls.Props, which ApplyProps relies on to compute an index.
const TPropInfo* FindProp(const TClassInfo& cls, std::string_view name) {
  for (const TPropInfo& p : cls.Props)
    if (p.Name == name) return &p;
  return nullptr;
}

// Works in two passes: the first ties each stored property to its slot in the class table, the
// second calls the setters. Unknown and repeated names are therefore reported before any property
// of this object has been set.
void ApplyProps(TComponent* target, const TClassInfo& cls, const TStoredObject& obj, std::string_view layout,
                const TLoadContext& ctx) {
  // Every stored name must be published; duplicates are an error.
  std::vector<const TStoredProp*> byTable(cls.Props.size(), nullptr);
  for (const TStoredProp& p : obj.Props) {
    const TPropInfo* info = FindProp(cls, p.Name);
    if (!info) TParser::FailAt(layout, p.Line, "propriété inconnue \"" + p.Name + "\" de la classe " + obj.Class);
    // The distance from the start of the table gives the slot, so byTable runs parallel to
    // cls.Props.
    size_t idx = size_t(info - cls.Props.data());
    if (byTable[idx]) TParser::FailAt(layout, p.Line, "propriété \"" + p.Name + "\" donnée deux fois");
    byTable[idx] = &p;
  }
  // Setters run in the order of the class table, whatever the order in the layout. A layout giving
  // ClientWidth before Width still has Width set first on a form, as FormProps lists it first.
  // Moving a table entry can thus change what a layout produces.
  for (size_t i = 0; i < cls.Props.size(); ++i) {
    const TStoredProp* p = byTable[i];
    if (!p) continue;
    // Value and resource errors know nothing of the layout, so the line, the property and the
    // object are added here. Other exceptions pass through unchanged.
    try {
      cls.Props[i].Set(target, p->Value, ctx);
    } catch (const EValueError& e) {
      TParser::FailAt(layout, p->Line, "propriété \"" + p->Name + "\" de " + obj.Name + " : " + e.what());
    } catch (const EResourceError& e) {
      TParser::FailAt(layout, p->Line, "propriété \"" + p->Name + "\" de " + obj.Name + " : " + e.what());
    }
  }
}

// Gives the end of the "est attendu, pas ..." messages. Only a bare name is quoted in full, since
// a misspelled word is what the reader of the message needs to see.
std::string KindName(const TPropValue& v) {
  switch (v.Kind) {
    case TPropValue::KInt: return "un nombre";
    case TPropValue::KStr: return "une chaîne";
    case TPropValue::KIdent: return "le nom \"" + v.Text + "\"";
    case TPropValue::KSet: return "un ensemble";
    case TPropValue::KResource: return "une ressource";
  }
  return "une valeur";
}

struct TNamedColor {
  std::string_view Name;
  TColor Color;
};
constexpr TNamedColor kColors[] = {
    {"clBlack", clBlack}, {"clMaroon", clMaroon}, {"clGreen", clGreen}, {"clOlive", clOlive},
    {"clNavy", clNavy}, {"clPurple", clPurple}, {"clTeal", clTeal}, {"clGray", clGray},
    {"clSilver", clSilver}, {"clRed", clRed}, {"clLime", clLime}, {"clYellow", clYellow},
    {"clBlue", clBlue}, {"clFuchsia", clFuchsia}, {"clAqua", clAqua}, {"clWhite", clWhite},
    {"clInactiveCaption", clInactiveCaption}, {"clWindow", clWindow}, {"clWindowFrame", clWindowFrame},
    {"clWindowText", clWindowText}, {"clBtnFace", clBtnFace}, {"clBtnShadow", clBtnShadow},
    {"clBtnText", clBtnText}, {"clBtnHighlight", clBtnHighlight}, {"clInfoText", clInfoText},
    {"clInfoBk", clInfoBk}, {"clHighlight", clHighlight}, {"clHighlightText", clHighlightText},
    {"clMenu", clMenu}, {"clMenuText", clMenuText}, {"cl3DDkShadow", cl3DDkShadow}, {"cl3DLight", cl3DLight},
    {"clNone", clNone},
};

}  // namespace

// The resource's bytes are only viewed, and data holds them until the reading is done.
void TForm::ReadLayout(std::string_view resourceName) {
  auto data = FindResource(resourceName);
  ReadLayoutText(*this, resourceName, std::string_view(reinterpret_cast<const char*>(data.data()), data.size()));
}

// Stores a copy of info. Registering a name again replaces the earlier entry.
void RegisterClass(const TClassInfo& info) { Registry()[std::string(info.Name)] = info; }

// Returns null for an unknown name. The pointer stays valid while other classes are registered,
// since a map does not move its elements, but registering the same name again changes what it
// points to.
const TClassInfo* FindClass(std::string_view name) {
  auto it = Registry().find(name);
  return it == Registry().end() ? nullptr : &it->second;
}

// The first object describes root itself, which already exists; the others are created in the
// order of the text. An error throws at once and leaves root with whatever was set up before it,
// without the Loaded calls.
void ReadLayoutText(TForm& root, std::string_view layoutName, std::string_view text) {
  TParser parser(layoutName, text);
  std::vector<TStoredObject> objects = parser.Parse();
  if (objects.empty()) TParser::FailAt(layoutName, 1, "la disposition ne contient aucune fenêtre");
  const TStoredObject& top = objects.front();
  if (!top.Parent.empty()) TParser::FailAt(layoutName, top.Line, "la fenêtre ne peut avoir de parent");
  // The form's class must be registered for its property table, but its Create is not used, as the
  // caller has made the form. The classes of the other objects need one.
  const TClassInfo* rootClass = FindClass(top.Class);
  if (!rootClass) TParser::FailAt(layoutName, top.Line, "classe inconnue " + top.Class);
  // Setters receive the form through this context; AsEvent looks up the published methods there.
  TLoadContext ctx{&root};
  root.SetName(top.Name);
  root.BeginLoading();
  ApplyProps(&root, *rootClass, top, layoutName, ctx);
  std::vector<TComponent*> loaded{&root};
  for (size_t i = 1; i < objects.size(); ++i) {
    const TStoredObject& o = objects[i];
    const TClassInfo* cls = FindClass(o.Class);
    if (!cls || !cls->Create) TParser::FailAt(layoutName, o.Line, "classe inconnue " + o.Class);
    // Names must be unique because the "in" part finds its parent by name. The form's own name is
    // compared separately, as it is in the parent lookup below.
    if (root.FindComponent(o.Name) || o.Name == top.Name)
      TParser::FailAt(layoutName, o.Line, "un second objet nommé " + o.Name);
    TWinControl* parent = nullptr;
    if (!o.Parent.empty()) {
      // Only objects already created can be found, so a layout must list a parent before its
      // children. A missing name gives a null pointer, which dynamic_cast passes on, so it ends in
      // the same error as a parent that is no TWinControl.
      TComponent* p = o.Parent == top.Name ? &root : root.FindComponent(o.Parent);
      parent = dynamic_cast<TWinControl*>(p);
      if (!parent) TParser::FailAt(layoutName, o.Line, "le parent " + o.Parent + " n'est pas une fenêtre déjà créée");
    }
    // Holds the new component until its properties are in: if a step below throws, the half-loaded
    // component is deleted during unwinding.
    std::unique_ptr<TComponent> made(cls->Create(&root));
    TComponent* c = made.get();
    c->SetName(o.Name);
    c->BeginLoading();
    if (parent) {
      auto* control = dynamic_cast<TControl*>(c);
      if (!control) TParser::FailAt(layoutName, o.Line, o.Name + " n'est pas un contrôle et ne peut avoir de parent");
      // The parent is set before the properties, so each setter already finds the control in its
      // place.
      control->SetParent(parent);
    }
    ApplyProps(c, *cls, o, layoutName, ctx);
    // Nothing in the layout can make this object fail any more, so the guard lets go of it without
    // deleting it.
    made.release();
    loaded.push_back(c);
  }
  // Called only once every object exists and has its properties, so a Loaded may rely on objects
  // that come later in the text. The form, first in the list, is called first.
  for (TComponent* c : loaded) c->Loaded();
}

// The As functions turn a parsed value into the type a setter wants, or throw EValueError, to
// which ApplyProps adds the position.
int64_t AsInt(const TPropValue& v) {
  if (v.Kind != TPropValue::KInt) throw EValueError("un nombre est attendu, pas " + KindName(v));
  return v.Int;
}

// Both bounds are included: with 0 and 10, the values 0 and 10 pass and 11 throws.
int64_t AsIntIn(const TPropValue& v, int64_t lo, int64_t hi) {
  int64_t n = AsInt(v);
  if (n < lo || n > hi)
    throw EValueError("un nombre de " + std::to_string(lo) + " à " + std::to_string(hi) + " est attendu, pas " +
                      std::to_string(n));
  return n;
}

// Only these two spellings of each value count; a number such as 1 is refused, and so is "TRUE".
bool AsBool(const TPropValue& v) {
  if (v.Kind == TPropValue::KIdent && (v.Text == "true" || v.Text == "True")) return true;
  if (v.Kind == TPropValue::KIdent && (v.Text == "false" || v.Text == "False")) return false;
  throw EValueError("true ou false est attendu, pas " + KindName(v));
}

// Escapes were resolved by the parser. A bare word is refused, so text needs its quotes.
std::string AsString(const TPropValue& v) {
  if (v.Kind != TPropValue::KStr) throw EValueError("une chaîne est attendue, pas " + KindName(v));
  return v.Text;
}

// Takes a number as the colour value itself, so "$FF" gives 255, or a name spelled exactly as in
// kColors.
TColor AsColor(const TPropValue& v) {
  if (v.Kind == TPropValue::KInt) return static_cast<TColor>(v.Int);
  if (v.Kind == TPropValue::KIdent)
    for (const auto& c : kColors)
      if (c.Name == v.Text) return c.Color;
  throw EValueError("une couleur est attendue, pas " + KindName(v));
}

// Returns the position of the name in the list, which callers cast straight to their enum. The
// list must therefore follow the enum's numbering without gaps: for Align, "alTop" is found at 1
// and becomes TAlign(1).
int AsEnum(const TPropValue& v, std::initializer_list<std::string_view> names) {
  if (v.Kind == TPropValue::KIdent) {
    int i = 0;
    for (std::string_view n : names) {
      if (n == v.Text) return i;
      ++i;
    }
  }
  std::string list;
  for (std::string_view n : names) list += (list.empty() ? "" : ", ") + std::string(n);
  throw EValueError("une valeur parmi " + list + " est attendue, pas " + KindName(v));
}

// An empty set gives 0, no style at all, and a name given twice changes nothing, as the bits are
// combined with |.
uint8_t AsFontStyles(const TPropValue& v) {
  if (v.Kind != TPropValue::KSet) throw EValueError("un ensemble de styles de police est attendu, pas " + KindName(v));
  uint8_t s = 0;
  for (const std::string& item : v.Items) {
    if (item == "fsBold") s |= fsBold;
    else if (item == "fsItalic") s |= fsItalic;
    else if (item == "fsUnderline") s |= fsUnderline;
    else if (item == "fsStrikeOut") s |= fsStrikeOut;
    else throw EValueError("style de police inconnu \"" + item + "\"");
  }
  return s;
}

// A number outside 0 to 255 falls through to the same error as a wrong kind, instead of being cut
// to a byte.
uint8_t AsCharset(const TPropValue& v) {
  if (v.Kind == TPropValue::KInt && v.Int >= 0 && v.Int <= 255) return static_cast<uint8_t>(v.Int);
  if (v.Kind == TPropValue::KIdent) {
    if (v.Text == "ANSI_CHARSET") return ANSI_CHARSET;
    if (v.Text == "DEFAULT_CHARSET") return DEFAULT_CHARSET;
  }
  throw EValueError("un jeu de caractères est attendu, pas " + KindName(v));
}

// The bounds are those of int16_t, so the cast keeps the value; anything outside them reaches the
// throw below.
int16_t AsCursor(const TPropValue& v) {
  if (v.Kind == TPropValue::KInt && v.Int >= -32768 && v.Int <= 32767) return static_cast<int16_t>(v.Int);
  if (v.Kind == TPropValue::KIdent) {
    static const std::pair<std::string_view, TCursor> named[] = {
        {"crDefault", crDefault}, {"crNone", crNone}, {"crArrow", crArrow}, {"crCross", crCross},
        {"crIBeam", crIBeam}, {"crHourGlass", crHourGlass}, {"crHandPoint", crHandPoint}};
    for (const auto& [n, c] : named)
      if (n == v.Text) return c;
  }
  throw EValueError("un curseur est attendu, pas " + KindName(v));
}

// The name is looked up among the form's published methods while the layout is read, so they must
// be published before that. The handler is returned as a copy. A context without a form gives the
// same error as an unknown method.
TNotifyEvent AsEvent(const TPropValue& v, const TLoadContext& context) {
  if (v.Kind != TPropValue::KIdent) throw EValueError("un nom de méthode est attendu, pas " + KindName(v));
  const TNotifyEvent* m = context.Root ? context.Root->FindMethod(v.Text) : nullptr;
  if (!m) throw EValueError("la fenêtre n'a pas de méthode publiée " + v.Text);
  return *m;
}

void LoadBitmapValue(TBitmap& bmp, const TPropValue& v) {
  if (v.Kind != TPropValue::KResource) throw EValueError("une ressource (@nom) est attendue, pas " + KindName(v));
  bmp.LoadFromResourceName(v.Text);
}

// Starts the table of each class registered below, so position and size are set before the
// properties specific to the class.
std::vector<TPropInfo> ControlProps() {
  return {
      Published<TComponent>("Tag", [](TComponent* self, const TPropValue& v) { self->SetTag(int32_t(AsInt(v))); }),
      Published<TControl>("Left", [](TControl* self, const TPropValue& v) { self->SetLeft(int32_t(AsInt(v))); }),
      Published<TControl>("Top", [](TControl* self, const TPropValue& v) { self->SetTop(int32_t(AsInt(v))); }),
      Published<TControl>("Width", [](TControl* self, const TPropValue& v) { self->SetWidth(int32_t(AsInt(v))); }),
      Published<TControl>("Height", [](TControl* self, const TPropValue& v) { self->SetHeight(int32_t(AsInt(v))); }),
      Published<TControl>("Cursor", [](TControl* self, const TPropValue& v) { self->SetCursor(AsCursor(v)); }),
      Published<TControl>("Hint", [](TControl* self, const TPropValue& v) { self->SetHint(AsString(v)); }),
      Published<TControl>("HelpContext", [](TControl* self, const TPropValue& v) { self->SetHelpContext(int32_t(AsInt(v))); }),
  };
}

// The dotted names are plain entries of a flat table; each setter reaches the font through the
// control.
std::vector<TPropInfo> FontProps() {
  return {
      Published<TControl>("Font.Charset", [](TControl* self, const TPropValue& v) { self->Font().SetCharset(AsCharset(v)); }),
      Published<TControl>("Font.Color", [](TControl* self, const TPropValue& v) { self->Font().SetColor(AsColor(v)); }),
      Published<TControl>("Font.Height", [](TControl* self, const TPropValue& v) { self->Font().SetHeight(int32_t(AsInt(v))); }),
      Published<TControl>("Font.Name", [](TControl* self, const TPropValue& v) { self->Font().SetName(AsString(v)); }),
      Published<TControl>("Font.Style", [](TControl* self, const TPropValue& v) { self->Font().SetStyle(AsFontStyles(v)); }),
  };
}

// Joins the parts in the order given, which becomes the order in which ApplyProps sets them. A
// name present in two parts is kept twice, but FindProp only reaches the first.
std::vector<TPropInfo> Props(std::initializer_list<std::vector<TPropInfo>> parts) {
  std::vector<TPropInfo> all;
  for (const auto& p : parts) all.insert(all.end(), p.begin(), p.end());
  return all;
}

// Copies one entry out of a table by name. A missing name is a mistake in the program and not in a
// layout, hence logic_error instead of EValueError.
TPropInfo Prop(const std::vector<TPropInfo>& table, std::string_view name) {
  for (const TPropInfo& p : table)
    if (p.Name == name) return p;
  throw std::logic_error("aucune propriété publiée " + std::string(name));
}

namespace {

TPropInfo AlignProp() {
  return Published<TControl>("Align", [](TControl* self, const TPropValue& v) { self->SetAlign(TAlign(AsEnum(v, {"alNone", "alTop", "alBottom", "alLeft", "alRight", "alClient"}))); });
}
// Labels and panels each have their own SetAlignment, so the setter must be tied to one class or
// the other; the accepted names are the same.
TPropInfo AlignmentProp(bool label) {
  if (label)
    return Published<TCustomLabel>("Alignment", [](TCustomLabel* self, const TPropValue& v) { self->SetAlignment(TAlignment(AsEnum(v, {"taLeftJustify", "taRightJustify", "taCenter"}))); });
  return Published<TPanel>("Alignment", [](TPanel* self, const TPropValue& v) { self->SetAlignment(TAlignment(AsEnum(v, {"taLeftJustify", "taRightJustify", "taCenter"}))); });
}
TPropInfo EnabledProp() { return Published<TControl>("Enabled", [](TControl* self, const TPropValue& v) { self->SetEnabled(AsBool(v)); }); }
TPropInfo VisibleProp() { return Published<TControl>("Visible", [](TControl* self, const TPropValue& v) { self->SetVisible(AsBool(v)); }); }
TPropInfo CaptionProp() { return Published<TControl>("Caption", [](TControl* self, const TPropValue& v) { self->SetCaption(AsString(v)); }); }
TPropInfo ParentColorProp() { return Published<TControl>("ParentColor", [](TControl* self, const TPropValue& v) { self->SetParentColor(AsBool(v)); }); }
TPropInfo ParentFontProp() { return Published<TControl>("ParentFont", [](TControl* self, const TPropValue& v) { self->SetParentFont(AsBool(v)); }); }
TPropInfo ParentShowHintProp() { return Published<TControl>("ParentShowHint", [](TControl* self, const TPropValue& v) { self->SetParentShowHint(AsBool(v)); }); }
TPropInfo ShowHintProp() { return Published<TControl>("ShowHint", [](TControl* self, const TPropValue& v) { self->SetShowHint(AsBool(v)); }); }
TPropInfo TabOrderProp() { return Published<TWinControl>("TabOrder", [](TWinControl* self, const TPropValue& v) { self->SetTabOrder(int(AsInt(v))); }); }
TPropInfo TabStopProp() { return Published<TWinControl>("TabStop", [](TWinControl* self, const TPropValue& v) { self->SetTabStop(AsBool(v)); }); }
TPropInfo ClickProp() { return PublishedEvent<TControl, &TControl::OnClick>("OnClick"); }
TPropInfo DblClickProp() { return PublishedEvent<TControl, &TControl::OnDblClick>("OnDblClick"); }

}  // namespace

// The label's published properties, shared with the labels built on it.
std::vector<TPropInfo> LabelProps() {
  // ParentColor and ParentFont come after Color and the font entries, so when a layout gives both,
  // the parent flag is set last.
  return Props({ControlProps(),
                {AlignProp(), AlignmentProp(true),
                 Published<TCustomLabel>("AutoSize", [](TCustomLabel* self, const TPropValue& v) { self->SetAutoSize(AsBool(v)); }), CaptionProp(),
                 Published<TControl>("Color", [](TControl* self, const TPropValue& v) { self->SetColor(AsColor(v)); }), EnabledProp(),
                 Published<TCustomLabel>("FocusControl", [](TCustomLabel*, const TPropValue&) {})},
                FontProps(),
                {ParentColorProp(), ParentFontProp(), ParentShowHintProp(),
                 Published<TCustomLabel>("ShowAccelChar", [](TCustomLabel* self, const TPropValue& v) { self->SetShowAccelChar(AsBool(v)); }), ShowHintProp(),
                 Published<TCustomLabel>("Transparent", [](TCustomLabel* self, const TPropValue& v) { self->SetTransparent(AsBool(v)); }),
                 Published<TCustomLabel>("Layout", [](TCustomLabel* self, const TPropValue& v) { self->SetLayout(TTextLayout(AsEnum(v, {"tlTop", "tlCenter", "tlBottom"}))); }),
                 VisibleProp(), Published<TCustomLabel>("WordWrap", [](TCustomLabel* self, const TPropValue& v) { self->SetWordWrap(AsBool(v)); }), ClickProp(), DblClickProp()}});
}

std::vector<TPropInfo> FormProps() {
  // ClientHeight and ClientWidth follow Width and Height, so the client size is applied last when
  // a layout gives both. PixelsPerInch sets nothing: it only refuses a layout whose value is not
  // 96. Visible comes after the sizes, the font and the position.
  return Props({ControlProps(),
                {Published<TForm>("BorderStyle", [](TForm* self, const TPropValue& v) { self->SetBorderStyle(TFormBorderStyle(AsEnum(v, {"bsNone", "bsSingle", "bsSizeable", "bsDialog", "bsToolWindow", "bsSizeToolWin"}))); }),
                 CaptionProp(), Published<TForm>("ClientHeight", [](TForm* self, const TPropValue& v) { self->SetClientHeight(int32_t(AsInt(v))); }),
                 Published<TForm>("ClientWidth", [](TForm* self, const TPropValue& v) { self->SetClientWidth(int32_t(AsInt(v))); }),
                 Published<TControl>("Color", [](TControl* self, const TPropValue& v) { self->SetColor(AsColor(v)); }), EnabledProp()},
                FontProps(),
                {ParentFontProp(),
                 Published<TForm>("PixelsPerInch", [](TForm*, const TPropValue& v) { if (AsInt(v) != 96) throw EValueError("seuls 96 points par pouce sont lus"); }),
                 Published<TForm>("Position", [](TForm* self, const TPropValue& v) { self->SetPosition(TPosition(AsEnum(v, {"poDesigned", "poDefault", "poDefaultPosOnly", "poDefaultSizeOnly", "poScreenCenter"}))); }),
                 ShowHintProp(), VisibleProp(), ClickProp(), DblClickProp()}});
}

// Must run before a layout naming these classes is read, or the reader reports them as unknown. No
// form class is registered here, and ReadLayoutText needs one for the first object. The Create
// functions return a bare pointer, which ReadLayoutText guards at once.
void RegisterPlatformClasses() {
  RegisterClass({"TPanel", [](TComponent* o) -> TComponent* { return new TPanel(o); },
                 Props({ControlProps(),
                        {AlignProp(), AlignmentProp(false),
                         Published<TPanel>("BevelInner", [](TPanel* self, const TPropValue& v) { self->SetBevelInner(TBevelCut(AsEnum(v, {"bvNone", "bvLowered", "bvRaised", "bvSpace"}))); }),
                         Published<TPanel>("BevelOuter", [](TPanel* self, const TPropValue& v) { self->SetBevelOuter(TBevelCut(AsEnum(v, {"bvNone", "bvLowered", "bvRaised", "bvSpace"}))); }),
                         Published<TPanel>("BevelWidth", [](TPanel* self, const TPropValue& v) { self->SetBevelWidth(int(AsInt(v))); }), CaptionProp(),
                         Published<TControl>("Color", [](TControl* self, const TPropValue& v) { self->SetColor(AsColor(v)); }), EnabledProp()},
                        FontProps(),
                        {ParentColorProp(), ParentFontProp(), ParentShowHintProp(), ShowHintProp(), TabOrderProp(),
                         TabStopProp(), VisibleProp(), ClickProp(), DblClickProp()}})});
  // Picture is loaded into a local bitmap and then moved in, so when loading throws, the image's
  // current picture has not been touched. AutoSize stands before it and is already set when the
  // picture arrives.
  RegisterClass({"TImage", [](TComponent* o) -> TComponent* { return new TImage(o); },
                 Props({ControlProps(),
                        {AlignProp(), Published<TImage>("AutoSize", [](TImage* self, const TPropValue& v) { self->SetAutoSize(AsBool(v)); }),
                         Published<TImage>("Picture", [](TImage* self, const TPropValue& v) { TBitmap b; LoadBitmapValue(b, v); self->SetPicture(std::move(b)); }), VisibleProp(),
                         ClickProp(), DblClickProp()}})});
  RegisterClass({"TLabel", [](TComponent* o) -> TComponent* { return new TLabel(o); }, LabelProps()});
}

}  // namespace plat
