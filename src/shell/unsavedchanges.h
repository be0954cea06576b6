#pragma once

#include "package/documentui.h"

#include <functional>

class Document;

// An archive that was never saved has no place on disk yet. Closing or quitting with changes in it
// asks whether to save it; nothing archived is lost by not saving it.
enum class UnsavedAnswer { Save, Discard, Cancel };

bool isUntitled(const Document &document);
// Whether closing or quitting has to ask before the archive goes.
bool needsUnsavedQuestion(const Document &document);

AlertRequest unsavedChangesAlert(const Document &document);
UnsavedAnswer unsavedAnswerForButton(int button);
