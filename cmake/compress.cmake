# cmake -DGZIP=gzip -DSOURCE=file -DCOMPRESSED=file.gz -P compress.cmake:
# SOURCE compressed as Debian wants it (gzip -9n: best compression, no
# name and no time stamp in the header).
execute_process(COMMAND ${GZIP} -9n -c ${SOURCE} OUTPUT_FILE ${COMPRESSED} COMMAND_ERROR_IS_FATAL ANY)
