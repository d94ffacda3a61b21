# Copies the folder SRC to DST when SRC exists.
if(EXISTS "${SRC}")
    file(COPY "${SRC}/" DESTINATION "${DST}")
endif()
