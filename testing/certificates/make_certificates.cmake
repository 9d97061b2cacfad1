# cmake -DOPENSSL=<openssl> -DOUT=<dir> -P make_certificates.cmake
function(run)
  execute_process(COMMAND ${ARGN} RESULT_VARIABLE rc OUTPUT_QUIET ERROR_VARIABLE err)
  if(NOT rc EQUAL 0)
    message(FATAL_ERROR "openssl failed: ${err}")
  endif()
endfunction()

file(WRITE ${OUT}/server.ext
  "basicConstraints=CA:FALSE\n"
  "keyUsage=digitalSignature,keyEncipherment\n"
  "extendedKeyUsage=serverAuth\n"
  "subjectAltName=IP:127.0.0.1,DNS:localhost\n")

run(${OPENSSL} req -x509 -newkey ec -pkeyopt ec_paramgen_curve:prime256v1 -nodes -days 30
    -subj "/CN=Movra Test CA" -keyout ${OUT}/ca.key -out ${OUT}/ca.pem)
run(${OPENSSL} req -newkey ec -pkeyopt ec_paramgen_curve:prime256v1 -nodes
    -subj "/CN=localhost" -keyout ${OUT}/server.key -out ${OUT}/server.csr)
run(${OPENSSL} x509 -req -in ${OUT}/server.csr -CA ${OUT}/ca.pem -CAkey ${OUT}/ca.key -CAcreateserial
    -days 30 -extfile ${OUT}/server.ext -out ${OUT}/server.pem)
file(REMOVE ${OUT}/server.csr ${OUT}/server.ext ${OUT}/ca.srl)
# The CA key is not needed any more: nothing else may be signed with it.
file(REMOVE ${OUT}/ca.key)
