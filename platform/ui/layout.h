// Stored window layouts: the class registry with published property tables, and the reader.
//
// A layout is text, one window per layout:
//
//   # a comment
//   Form1: TForm1                      the window itself, first
//     Caption = "Mirandelle"
//   MemoryGame1: TMemoryGame in Form1  a control, its class and its parent
//     Left = 6
//     Font.Style = [fsBold, fsItalic]
//     Pictures = @cards.bmp            an embedded resource
//     OnEndOfGame = MemoryGame1EndOfGame   a published method of the window
//
// Objects are created in the order given, each with its parent set before
// its properties. The properties of an object are applied in the order in
// which its class declares them, whatever their order in the text.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include "platform/core/component.h"
#include "platform/core/errors.h"
#include "platform/draw/graphics.h"

namespace plat {

class TForm;
class TBitmap;

struct TPropValue {
  enum TKind : uint8_t { KInt, KStr, KIdent, KSet, KResource };
  TKind Kind = KInt;
  int64_t Int = 0;
  std::string Text;                // Str, Ident, Resource
  std::vector<std::string> Items;  // Set
};

struct TLoadContext {
  TForm* Root = nullptr;
};

using TPropSetter = void (*)(TComponent* instance, const TPropValue& value, const TLoadContext& context);

struct TPropInfo {
  std::string_view Name;
  TPropSetter Set;
};

struct TClassInfo {
  std::string_view Name;
  // Creates an instance with the given owner; null for a window's own class.
  TComponent* (*Create)(TComponent* owner) = nullptr;
  // The published properties, in declaration order.
  std::vector<TPropInfo> Props;
};

// Makes classes known to layouts (registering a class again replaces it).
void RegisterClass(const TClassInfo& info);
const TClassInfo* FindClass(std::string_view name);

// Reads a layout over an existing window: creates its controls (owned by
// it), applies every stored property, then calls Loaded on the window and on
// each created component. Throws ELayoutError naming the layout, the line
// and what is wrong.
void ReadLayoutText(TForm& root, std::string_view layoutName, std::string_view text);

// Value conversions for property setters; each throws on a value of the wrong kind.
int64_t AsInt(const TPropValue& v);
// A number that must lie in lo..hi, for properties narrower than the stored value.
int64_t AsIntIn(const TPropValue& v, int64_t lo, int64_t hi);
bool AsBool(const TPropValue& v);
std::string AsString(const TPropValue& v);
TColor AsColor(const TPropValue& v);
int AsEnum(const TPropValue& v, std::initializer_list<std::string_view> names);
uint8_t AsFontStyles(const TPropValue& v);
uint8_t AsCharset(const TPropValue& v);
int16_t AsCursor(const TPropValue& v);
// The published method of the window that the value names.
TNotifyEvent AsEvent(const TPropValue& v, const TLoadContext& context);
// Loads the embedded bitmap that the value names.
void LoadBitmapValue(TBitmap& bmp, const TPropValue& v);

// A published property of class T, the one way every class writes its table:
//
//   Published<TCustBtn>("Caption", [](TCustBtn* self, const TPropValue& v) { self->SetCaption(AsString(v)); })
//
// The setter takes the object as a T and the stored value, and may take the
// load context after them; it captures nothing, as a table holds plain
// function pointers.
template <class T, class TSet>
TPropInfo Published(std::string_view name, TSet) {
  static_assert(std::is_empty_v<TSet> && std::is_default_constructible_v<TSet>, "a property setter captures nothing");
  return {name, [](TComponent* c, const TPropValue& v, const TLoadContext& context) {
            TSet set;
            if constexpr (std::is_invocable_v<TSet&, T*, const TPropValue&, const TLoadContext&>)
              set(static_cast<T*>(c), v, context);
            else
              set(static_cast<T*>(c), v);
          }};
}

// A published event of class T: the stored value names a published method of
// the window, bound to the event member (&TControl::OnClick, say).
template <class T, auto Event>
TPropInfo PublishedEvent(std::string_view name) {
  return {name, [](TComponent* c, const TPropValue& v, const TLoadContext& context) {
            static_cast<T*>(c)->*Event = AsEvent(v, context);
          }};
}

// Property tables shared by the platform's classes, in their declaration order.
std::vector<TPropInfo> ControlProps();  // Tag, Left, Top, Width, Height, Cursor, Hint, HelpContext
std::vector<TPropInfo> FontProps();     // Font.Charset, Font.Color, Font.Height, Font.Name, Font.Style
// Joins tables: a class's table is its base's followed by its own.
std::vector<TPropInfo> Props(std::initializer_list<std::vector<TPropInfo>> parts);
// The property named in a table (for classes that splice the base's entries).
TPropInfo Prop(const std::vector<TPropInfo>& table, std::string_view name);

// The published properties of forms and of labels, for the classes built on them.
std::vector<TPropInfo> FormProps();
std::vector<TPropInfo> LabelProps();

// Registers the platform's own classes (TPanel, TImage, TLabel).
void RegisterPlatformClasses();

// The component of a window's layout with that name, of that class: a window
// binds its published fields this way after reading its layout.
template <class T>
T* LayoutField(TComponent& form, std::string_view name) {
  T* c = dynamic_cast<T*>(form.FindComponent(name));
  if (!c) throw ELayoutError("la disposition de la fenêtre n'a pas de " + std::string(name));
  return c;
}

}  // namespace plat
