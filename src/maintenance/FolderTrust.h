#pragma once

#include <QString>

// Whether another user could rename or remove what Kessbo leaves in a folder: the owner of the
// folder or of a folder above it, everyone, a group with other members or an ACL entry that
// grants writing, unless the sticky bit keeps each entry to its owner. Root counts as no one else.
namespace FolderTrust {
struct Risk {
    enum Kind { None, Everyone, Group, AclUser, AclGroup, Owner } kind = None;
    QString folder;  // the folder at fault: the one judged or one above it
    QString who;     // the user or group it concerns
    bool ok() const { return kind == None; }
};

// Opens the folder for the work done in it (its real path, walked from the root without following
// a link) when no other user can rename in it or in a folder above it. -1 otherwise: `risk` says
// who could, else errno why it did not open. `realPath` gets the path walked.
int Open(const QString& folder, Risk* risk, QString* realPath = nullptr);
// The same judgement alone; a folder that does not exist holds nothing to replace.
Risk Judge(const QString& folder);

// What the risk allows, in Greek: "επιτρέπει σε κάθε χρήστη να σβήνει και να αντικαθιστά αρχεία του".
QString Sentence(const Risk& risk);
// How to end it: "Αφαιρέστε την εγγραφή από τους άλλους χρήστες (chmod o-w)".
QString Remedy(const Risk& risk);
}  // namespace FolderTrust
