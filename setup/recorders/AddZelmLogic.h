// The add-recorder dialog's rules, without a screen: the free recorder
// numbers it offers, the keys its boxes take, the checks its Add runs before
// anything is sent, and what the dialog does when the probe
// (AddZelmProbe.h) ends. Form_AddZelm only shows the boxes and forwards the
// operator's input.
//
//   AddZelmLogic logic(seams, copies);
//   logic.AddZelm_Click(0, entries);  // checks, then the probe; Add again is ignored meanwhile
//
// The checks, in order, the first failure shown with its text and the focus
// moved to its box:
//   name of nothing or blanks only              553   name box
//   address empty after trimming                491   address box
//   address (trimmed) neither a dotted IPv4
//     address nor a host name that resolves     554   address box
//   address exactly "127.0.0.1"                 554   address box
//   port empty after trimming                   492   port box
//   port not a number 1..65535                  556   port box
// A host name is resolved without waiting (Seams::resolve); the name stays
// as typed, the resolved address is not used. The probe gets the chosen
// slot, the name as typed, the trimmed address, the port and the trimmed
// account. A refused login empties the account boxes and puts the focus on
// the user box; a successful add closes the dialog; any other stop keeps
// the entries.
//
// Everything on the UI thread; continuations come from the resolver, the
// requests' host tick or a dialog's close, never from inside a call here.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "setup/recorders/AddZelmProbe.h"

class AddZelmLogic {
public:
    // The text boxes Text1(0..4).
    enum Box : int16_t { kNameBox = 0, kAddressBox = 1, kPortBox = 2, kUserBox = 3, kPasswordBox = 4 };
    static constexpr std::size_t kBoxes = 5;
    static constexpr int kPortMaxLength = 5;
    static constexpr char32_t kBackspace = 8;

    // What the dialog holds when Add is pressed: the number chosen in
    // cmbZelmNo (1..16) and the five boxes as typed.
    struct Entries {
        int16_t number = 0;
        std::array<std::string, kBoxes> text;
    };

    // Whether `host` resolves to an IPv4 address; `then` runs once, later.
    using Resolver = std::function<void(const std::string& host, std::function<void(bool resolves)> then)>;

    struct Seams {
        AddZelmProbe::Seams probe;  // its inform serves the checks too
        Resolver resolve;
        std::function<void(Box box)> focus;
        // Empties the user and password boxes.
        std::function<void()> clearAccount;
        // Cancel, or the add done: the dialog closes.
        std::function<void(bool added, int16_t slot)> close;
        // Busy() changed.
        std::function<void()> changed;
    };

    AddZelmLogic(Seams seams, AddZelmProbe::Copies copies);

    // The numbers (1..16) of the slots without an address, ascending.
    static std::vector<int16_t> FreeNumbers(const ZelmInfoArray& zelm);
    // Whether the key `ch` (a character, or kBackspace) typed into `box`
    // goes in: the port box takes digits and Backspace only.
    static bool TakesKey(Box box, char32_t ch);
    // Enter presses Add in the password box only.
    static bool EnterAdds(Box box) { return box == kPasswordBox; }

    // Captions composed rather than taken from a tag.
    static std::string WindowCaption();  // "Zelm", a blank, text 557
    static std::string NumberCaption();  // lbZelm(0): "Zelm", a blank, text 178
    static std::string NameCaption();    // lbZelm(3): "Zelm", a blank, text 362

    // 0 Add, 1 Cancel; anything else does nothing.
    void AddZelm_Click(int16_t index, const Entries& entries);
    // The checks alone; `then` gets true when all pass (the message of a
    // failure shown and its box focused before).
    void CheckInputPass(const Entries& entries, std::function<void(bool passed)> then);

    // Checking or probing: the dialog takes no input.
    bool Busy() const { return m_checking || m_probe.Running(); }
    // A host name is being resolved (no request is out yet).
    bool Checking() const { return m_checking; }
    // The dialog closed meanwhile: nothing more runs or is written.
    void Abandon();

private:
    void Fail(const std::string& text, Box box, const std::function<void(bool)>& then);
    void AfterAddress(const Entries& entries, const std::function<void(bool)>& then);
    void Probe(const Entries& entries);
    void Changed();

    Seams m_seams;
    AddZelmProbe m_probe;
    bool m_checking = false;
    uint32_t m_serial = 0;
    std::shared_ptr<bool> m_alive = std::make_shared<bool>(true);
};
