# Copies FONT into FOLDER when the machine has it; without it the demo's text is
# drawn by whatever stands in for its face.
if(EXISTS ${FONT})
  file(COPY ${FONT} DESTINATION ${FOLDER})
endif()
