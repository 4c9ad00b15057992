# What of the library tests does not apply to the Windows build, each with
# its reason.

# Sources that cannot be built here (paths relative to tests/).
set(ZEL_WINDOWS_EXCLUDED_TESTS
  # Contained runs in a copy of the process, with signals: there is no fork
  # here; the Windows form of the contained run is tested in tests/windows.
  platform/contained_run_test.cpp
  # Process file-size limits (setrlimit, SIGXFSZ) do not exist here.
  tessa/codecs/bmp/write_failure_test.cpp
  # POSIX file kinds and calls: FIFOs, symbolic links by lstat, device
  # numbers (sys/sysmacros.h), child processes (sys/wait.h).
  tessa/codecs/companion_codecs_test.cpp
  platform/files_test.cpp
  # The desktop mail hand-off through xdg-email, a POSIX program; the
  # Windows build's mail client is Simple MAPI (platform/mail_mapi_test.cpp).
  platform/mail_test.cpp
  # The POSIX backends' own tests: programs started from an argument
  # vector, CUPS's commands, the desktop's MIME database. The Windows
  # backend's programs and printers have tests of their own
  # (process_win32_test.cpp, printers_spooler_test.cpp), and it answers
  # classes from the system's registry.
  platform/process_test.cpp
  platform/printers_cups_test.cpp
  platform/desktop_classes_test.cpp
)

# Single tests that are shown by ctest as disabled, as "Suite.Name".
set(ZEL_WINDOWS_DISABLED_TESTS
  # TMPDIR and POSIX modes and error texts: Windows takes its temporary
  # folder from TMP and TEMP, has no mode bits, and words errors itself.
  TemporaryFolderTest.HonoursAnAbsoluteExistingTmpdirAndEndsInASeparator
  ReplacingFileTest.ReportsWhyItCannotWrite
  ZELTempFile.IsWrittenThenReadBackAndRemoved
  ZELTempFile.StaysWithoutTheDeleteFlagAndHonoursTMPDIR
  PackageReader.CachesOnlyEntriesReadToTheirEnd
  ImagingSession.RegistersTheBuildsCodecsInOrderAndLeavesNothingBehind
  ImagingSession.WithoutATemporaryFolderNothingStarts
  # The codec texts are TessaFormatsRes.dll beside the binary here
  # (CodecTexts.AreTheStringsOfTheResourceDllBesideTheBinary).
  CodecTexts.AreFoundBesideTheBinaryInTheBuildTree
  # The test reads the file back through a narrow (code page) name.
  ZELStreamFileDescriptor.ReachesFilesByUTF8Names
  # Symbolic links planted by the test need a privilege users lack here.
  PageFile.IsPrivateAndNeverFollowsAPreparedName
  TiffWrite.RefusalsLeaveNoFile
  OutputName.PassesOverFilesFoldersAndDanglingLinks
  # Without libgeotiff its tags are not registered, so libtiff takes a
  # GeoTIFF tag of any type.
  TiffWrite.PrivateTagsRoundTripAndKnownTagsKeepTheirLayout
  # Expat of the Windows build (bookworm's 2.5.0-1+deb12u2) defers a large
  # last token of non-final data; the system's deb12u1 parses it at once.
  XMLDocumentParser.DeepNestingAndHugeAttributesAreHandled
  # The registry store is a file of the POSIX build; here registration and
  # the menu use the system's registry (registry_system.cpp), which the host
  # test checks.
  RegistryStoreTest.ValuesSurviveAReopenInExportSyntax
  RegistryStoreTest.DeleteTreeRemovesOnlyTheKeyAndBelow
  RegistryStoreTest.RejectsNamesTheTextFormCannotCarry
  RegistryStoreTest.ADamagedStoreIsReportedAndNeverReplaced
  RegistryStoreTest.TwentyConcurrentWritersLoseNothing
  RegistryStore.WithoutAnAbsolutePathNothingIsWritten
  # A registry store file naming the POSIX build's module.
  ClassStore.CreatesInstancesOfTheServerItNames
  # Its folder of names past 260 characters is removed without the system's
  # long-path form, which fails here; the menu's reading itself passes.
  ContextMenuTest.ReadsLongPathsAndProgramIdentifiersWhole
  # The codec doubles these register live in the test process, which the
  # worker program that decodes thumbnails here does not share. The worker
  # runs are tested by WorkerProcess, the thumbnails by windows.host.
  PackageThumbnail.AFaultyDecoderGivesTheFallbackAndLeavesTheCallerRunning
  PackageThumbnail.FirstDecodableThumbnailWinsInManifestOrder
  PackageThumbnail.FitsThePictureWithLeftAndTopMarginsOnly
  PackageThumbnail.ResourcesOfEveryChunkCountAreCopiedWhole
  PackageThumbnail.SimultaneousExtractionsKeepTheirCopiesApart
  PackageThumbnail.OversizedResourcesArePassedOver
  # The count of references is the portable table's: the system's table
  # holds an object through its marshalled form, with references of its
  # own (SystemAutomation.RunningObjectsAreInTheSystemsTableUntilRevoked).
  Automation.RunningObjectsAreFoundUntilRevoked
)
