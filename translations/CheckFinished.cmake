# Fails when the translation file holds an entry without its finished translation.
file(READ "${TS_FILE}" text)
string(FIND "${text}" "<message" anyMessage)
if(anyMessage EQUAL -1)
    message(FATAL_ERROR "${TS_FILE} holds no texts")
endif()
string(REGEX MATCHALL "<source>[^<]*</source>[ \t\r\n]*<translation type=\"(unfinished|vanished|obsolete)\"" open
    "${text}")
string(FIND "${text}" "type=\"unfinished\"" unfinished)
if(open OR NOT unfinished EQUAL -1)
    message(FATAL_ERROR "${TS_FILE}: entries without a finished translation:\n${open}")
endif()
