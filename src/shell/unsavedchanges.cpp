/*
 * Decides whether a never-saved archive must be asked about before it goes, builds the
 * three-button question, and maps the pressed button back to an answer.
 */
#include "shell/unsavedchanges.h"

#include "localize/localizedstring.h"
#include "package/document.h"

using namespace Qt::StringLiterals;

bool isUntitled(const Document &document)
{
    // An empty package path means the archive has no place on disk yet.
    return document.packagePath().isEmpty();
}

bool needsUnsavedQuestion(const Document &document)
{
    return isUntitled(document) && document.isDirty();
}

AlertRequest unsavedChangesAlert(const Document &document)
{
    AlertRequest alert;
    alert.style = AlertRequest::Style::Warning;
    alert.title = localizedString(u"SAVE_NEW_ARCHIVE_TITLE"_s);
    // The draft's default name follows the message after a blank line, naming the archive
    // concerned.
    alert.text = localizedString(u"SAVE_NEW_ARCHIVE_ALERT"_s) + u"\n\n"_s + document.defaultDraftName();
    // The order matters: unsavedAnswerForButton reads the first button as Save and the second as
    // Discard.
    alert.buttons = {localizedString(u"Save…"_s), localizedString(u"Don't Save"_s),
                     localizedString(u"Cancel"_s)};
    return alert;
}

UnsavedAnswer unsavedAnswerForButton(int button)
{
    switch (button) {
    case AlertFirstButtonReturn:
        return UnsavedAnswer::Save;
    case AlertSecondButtonReturn:
        return UnsavedAnswer::Discard;
    // The third button and any unexpected code both mean Cancel, so an unknown answer never
    // discards.
    default:
        return UnsavedAnswer::Cancel;
    }
}
