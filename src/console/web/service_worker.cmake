# Writes DIR/sw.js from TEMPLATE: the list of FILES (comma separated), and
# a version that is the hash of their contents, so that a new build is a new
# cache.
string(REPLACE "," ";" FILES "${FILES}")
set(joined "")
set(list "")
foreach(file ${FILES})
  file(SHA256 ${DIR}/${file} hash)
  string(APPEND joined "${file} ${hash}\n")
  string(APPEND list "  './${file}',\n")
endforeach()
string(SHA256 version "${joined}")
string(SUBSTRING ${version} 0 16 VERSION)
set(FILE_LIST "  './',\n${list}")
configure_file(${TEMPLATE} ${DIR}/sw.js @ONLY)
