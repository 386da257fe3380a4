#pragma once
// Form resources: the text format a program's form is stored in, read into a live form and
// written back out.
//
//   object frmMain: TfrmMain
//     Caption = 'Demo'
//     ClientWidth = 643
//     object kivoToolbar: TKivoToolbar
//       OnClick = kivoToolbarClick
//       Buttons = <
//         item
//           Caption = 'Open'
//           Picture.Data = {
//             0954506E67496D616765...}
//         end>
//     end
//   end
//
// Reading, in this order: each nested object is created with the root as owner (its parent
// component set to the enclosing object), named, and given its stored properties through
// their setters while csLoading and csReading are set; then component references and event
// handlers are resolved; then csReading is cleared and the deferred properties are applied
// (a form's client size, whose setter creates the window: it sees csLoading without
// csReading); then Loaded runs on the root and on every component read, which clears
// csLoading. Any failure raises EReadError with the line and column of the offending token,
// and every component the read created is destroyed again.
//
// Writing stores each component's published properties in declaration order, each only
// when its stored rule says so, and its children (GetChildren) nested inside it.

#include "vcl/Classes.h"

#include <string>
#include <string_view>

class TReader {
public:
    // Reads AText into ARoot, an existing component whose class name must be the one in
    // the resource's header. ARoot takes the resource's name, or name_1, name_2, ... when a
    // component of its owner already has it. ARoot keeps what was set on it if the read
    // fails.
    static void ReadRootComponent(TComponent* ARoot, std::string_view AText);
    // Creates the root from its registered class, owned by AOwner, and reads it.
    static TComponent* ReadComponent(std::string_view AText, TComponent* AOwner);

private:
    class Session;
};

class TWriter {
public:
    static std::string WriteRootComponent(TComponent* ARoot);

private:
    class Session;
};

inline void ReadComponentRes(TComponent* ARoot, std::string_view AText) {
    TReader::ReadRootComponent(ARoot, AText);
}
inline std::string WriteComponentRes(TComponent* ARoot) {
    return TWriter::WriteRootComponent(ARoot);
}
