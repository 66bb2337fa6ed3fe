# Runs lupdate over the existing source folders of each set into its .ts files.
# Called by the target vyro_lupdate with LUPDATE, SOURCE_ROOT, TS_DIR, CODES, APP_DIRS
# and LIB_DIRS.

function(update_set base dirs)
    set(existing "")
    foreach(dir IN LISTS dirs)
        if(IS_DIRECTORY "${SOURCE_ROOT}/${dir}")
            list(APPEND existing "${SOURCE_ROOT}/${dir}")
        endif()
    endforeach()
    set(ts_files "")
    foreach(code IN LISTS CODES)
        list(APPEND ts_files "${TS_DIR}/${base}_${code}.ts")
    endforeach()
    if(NOT existing)
        message(STATUS "${base}: none of ${dirs} exists; nothing to scan")
        return()
    endif()
    execute_process(
        COMMAND "${LUPDATE}" -locations none -no-obsolete ${existing} -ts ${ts_files}
        RESULT_VARIABLE result)
    if(NOT result EQUAL 0)
        message(FATAL_ERROR "lupdate failed for ${base}: ${result}")
    endif()
endfunction()

update_set(vyro_for_ae "${APP_DIRS}")
update_set(kestolib "${LIB_DIRS}")
