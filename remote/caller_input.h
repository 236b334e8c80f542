#pragma once
// Waiting for the caller: the prompt, the keys of both sides and the sysop's hot keys, with the
// keyboard time-out, the time limit and the status line kept up while the door waits.
#include <string>

// The answer of the last InputAnswer.
extern std::string answerText;
// Seconds without a key before the door ends; start-up sets it.
extern float keyboardTimeout;

// Maximum lengths of InputAnswer.
constexpr int singleKey = -1;  // the first key accepted is the whole answer
constexpr int noLimit = 0;     // line mode, up to the carriage return

// Shows the prompt (and `lines` empty lines after it when above 0) and waits until the answer
// is complete; the answer is left in answerText. Ends the door on a keyboard time-out.
void InputAnswer(const std::string& prompt, int lines, int maximumLength, int colour);

// One key from the caller's line, or empty; always empty in local mode.
std::string GetCallerKey();

// Shows the key on the local screen and sends it to the caller, literally: a control key shows
// as a blank.
void EchoKey(const std::string& key);

// Takes the last character off the text and rubs it out on both sides; an empty text stays
// as it is and nothing is written.
void EraseLastKey(std::string& text);

// The keyboard deadline of a key typed now: whole seconds of the time of day.
float KeyboardDeadline();
// True once the time of day has reached the deadline, midnight passing in between included.
bool KeyboardDeadlineReached(float deadline);
